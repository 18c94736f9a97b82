# SPDX-License-Identifier: MIT
"""The part of the benchmark that times inbox-list through its index beside a
reading of every file (--no-index) and beside notmuch, which indexes the same
messages kept as a maildir beforehand (`notmuch new`): one sender and one
subject word on an unchanged inbox, the first query after more messages
came, the whole listing, and the peak memory; and its full-text index
beside notmuch's: a word of the messages' text, the first index of the
text against `notmuch new`, and the size of each index."""

import collections
import json
import os
import re
import shutil
import subprocess
import sys
import time

from host_parts import timings_json
from timing import BenchmarkError, Command, progress
from tool_parts import make_inbox, timed_rows

HERE = os.path.dirname(os.path.abspath(__file__))
PREPARE = os.path.join(HERE, "index_prepare.py")


def notmuch_env(bench):
    """notmuch's own settings and home, in the work folder."""
    home = bench.corpora.path("notmuch-home")
    return {"HOME": home, "NOTMUCH_CONFIG": os.path.join(home, "notmuch-config")}


def make_maildir(bench, count, added):
    """The same messages as a maildir, indexed by notmuch new, and the
    `added` after them beside it; returns the seconds notmuch new took, or
    None without notmuch."""
    if not bench.programs.notmuch:
        return None
    maildir = bench.corpora.path("maildir")
    for sub in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(maildir, sub))
    for number, path in enumerate(bench.messages[:count]):
        os.link(path, os.path.join(maildir, "cur", f"{number}.bench:2,S"))
    # The messages that come later, for notmuch new after them.
    staging = bench.corpora.path("maildir-staging")
    os.makedirs(staging)
    for number, path in enumerate(bench.messages[count:count + added], start=count):
        os.link(path, os.path.join(staging, f"{number}.bench:2,S"))
    env = notmuch_env(bench)
    os.makedirs(env["HOME"])
    with open(env["NOTMUCH_CONFIG"], "w") as config:
        config.write(f"[database]\npath={maildir}\n[user]\nname=Bench\nprimary_email=b@x\n"
                     "[new]\ntags=inbox;\nignore=\n[search]\nexclude_tags=\n"
                     "[maildir]\nsynchronize_flags=false\n")
    start = time.monotonic()
    subprocess.run([bench.programs.notmuch, "new", "--quiet"], env={**os.environ, **env},
                   check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def sender_and_word(program, inbox):
    """A sender's name with about 40 messages, and a word of the subjects
    found in about one in eight."""
    listing = subprocess.run([program, "--no-index", "--json", "--folder", inbox], stdout=subprocess.PIPE,
                             text=True, check=True).stdout
    senders, words = collections.Counter(), collections.Counter()
    for line in listing.splitlines():
        message = json.loads(line)
        sender = message.get("MAIL:from", "")
        # The sender's name, as one looks for a person.
        senders[sender.split("<")[0].strip().strip('"') or sender] += 1
        words.update(set(message.get("MAIL:subject", "").lower().split()))
    sender = min(senders, key=lambda s: (abs(senders[s] - 40), s))
    word = min(words, key=lambda w: (abs(words[w] - len(senders) // 8), w))
    return sender, senders[sender], word


def body_word(bench, count):
    """A word of the messages' texts (past their header blocks) found in about
    one in twenty of them, of letters only, five or more."""
    words = collections.Counter()
    for path in bench.messages[:count]:
        with open(path, "rb") as message:
            text = message.read().decode("utf-8", "replace")
        # The corpus has CR LF line ends: the header block ends at the first
        # empty line of either kind.
        body = re.split(r"\r?\n\r?\n", text, 1)[-1].lower()
        words.update(set(w for w in body.split() if w.isalpha() and len(w) >= 5))
    if not words:
        return ""
    return min(words, key=lambda w: (abs(words[w] - count // 20), w))


def first_index_seconds(bench, inbox, runs=3):
    """The fewest seconds of a listing that makes the index, text and all,
    from nothing."""
    best = None
    for _ in range(runs):
        shutil.rmtree(bench.cache, ignore_errors=True)
        start = time.monotonic()
        subprocess.run([bench.programs.inbox_list, "--folder", inbox, "--from", "nobody"],
                       stdout=subprocess.DEVNULL, check=True)
        seconds = time.monotonic() - start
        best = seconds if best is None else min(best, seconds)
    return best


def notmuch_bytes(bench):
    database = os.path.join(bench.corpora.path("maildir"), ".notmuch")
    total = 0
    for root, _dirs, files in os.walk(database):
        total += sum(os.path.getsize(os.path.join(root, name)) for name in files)
    return total


def notmuch_args(bench, *args):
    env = notmuch_env(bench)
    return ["env", f"HOME={env['HOME']}", f"NOTMUCH_CONFIG={env['NOTMUCH_CONFIG']}",
            bench.programs.notmuch, *args]


def notmuch(bench, name, query):
    return Command(name, notmuch_args(bench, "search", "--sort=oldest-first", query))


def unchanged_rows(bench, inbox, sender, word, text_word):
    program = bench.programs.inbox_list
    no_notmuch = "" if bench.programs.notmuch else "no notmuch (Debian package notmuch)"
    glob_sender, glob_word = f"*{sender}*", f"*{word}*"
    return {
        "inbox-list --from": ("", Command("inbox-list --from",
                                          [program, "--from", glob_sender, "--folder", inbox])),
        "inbox-list --no-index --from": ("", Command("inbox-list --no-index --from",
                                                     [program, "--no-index", "--from", glob_sender,
                                                      "--folder", inbox])),
        "notmuch search from:": (no_notmuch, notmuch(bench, "notmuch search from:",
                                                     f'from:"{sender}"')),
        "inbox-list --subject": ("", Command("inbox-list --subject",
                                             [program, "--subject", glob_word, "--folder",
                                              inbox])),
        "notmuch search subject:": (no_notmuch, notmuch(bench, "notmuch search subject:",
                                                        f"subject:{word}")),
        "inbox-list": ("", Command("inbox-list", [program, "--folder", inbox])),
        "inbox-list --no-index": ("", Command("inbox-list --no-index",
                                              [program, "--no-index", "--folder", inbox])),
        "notmuch search *": (no_notmuch, notmuch(bench, "notmuch search *", "*")),
        "inbox-list body:": ("" if text_word else "no word in the texts",
                             Command("inbox-list body:", [program, "--folder", inbox,
                                                          f"body:{text_word}"])),
        "notmuch search body:": (no_notmuch, notmuch(bench, "notmuch search body:",
                                                     f"body:{text_word}")),
    }


def added_rows(bench, inbox, sender, text_word, added):
    """The first query after `added` new messages came, each run: the new ones
    taken out, the index brought up to date, the new ones put back."""
    program = bench.programs.inbox_list
    staging = bench.corpora.path("added-staging")
    prepare = [sys.executable, PREPARE, inbox, staging, program, "--from", "nobody", "--folder",
               inbox]
    glob_sender = f"*{sender}*"
    rows = {"inbox-list --from, first after more": [program, "--from", glob_sender, "--folder",
                                                     inbox],
            "inbox-list --no-index --from, after more": [program, "--no-index", "--from",
                                                          glob_sender, "--folder", inbox]}
    if text_word:
        # The next query may as well ask for a word of the texts.
        rows["inbox-list body:, first after more"] = [program, "--folder", inbox,
                                                       f"body:{text_word}"]
    timings = timings_json(bench.timer.measure(
        "index-added", [Command(n, a) for n, a in rows.items()], runs=bench.sizes.list_runs,
        warmup=0, prepare=prepare))
    if bench.programs.notmuch:
        timings.update(notmuch_added_rows(bench, sender))
    return timings


def notmuch_added_rows(bench, sender):
    """notmuch's way to the same answer: notmuch new, then the search, each
    run after the new messages were taken out of its index."""
    cur = os.path.join(bench.corpora.path("maildir"), "cur")
    prepare = [sys.executable, PREPARE, cur, bench.corpora.path("maildir-staging"),
               *notmuch_args(bench, "new", "--quiet")]
    # One command, as a user runs the two: a shell between them.
    script = '"$1" new --quiet && exec "$1" search --sort=oldest-first "$2"'
    env = notmuch_env(bench)
    row = Command("notmuch new, then search from:",
                  ["env", f"HOME={env['HOME']}", f"NOTMUCH_CONFIG={env['NOTMUCH_CONFIG']}",
                   "sh", "-c", script, "sh", bench.programs.notmuch, f'from:"{sender}"'])
    timings = timings_json(bench.timer.measure("index-added-notmuch", [row],
                                               runs=bench.sizes.list_runs, warmup=0,
                                               prepare=prepare))
    indexed = subprocess.run(notmuch_args(bench, "count", "--output=files", "*"),
                             stdout=subprocess.PIPE, text=True, check=True).stdout.strip()
    expected = bench.sizes.listed + bench.sizes.index_added
    if indexed != str(expected):
        raise BenchmarkError(f"notmuch holds {indexed} messages after the runs, not {expected}: "
                             "its runs did not find the new ones")
    return timings


def index(bench):
    program = bench.programs.inbox_list
    count, added = bench.sizes.listed, bench.sizes.index_added
    if not program or "--no-index" not in bench.list_options:
        return {"count": count, "unavailable": "this inbox-list has no index"}
    progress(f"inbox-list's index against --no-index and notmuch on {count:,} messages")
    # Only this part's index in the cache, so that its size can be told.
    shutil.rmtree(bench.cache, ignore_errors=True)
    inbox = make_inbox(bench, "indexed", count)
    extra = make_inbox(bench, "indexed-extra", added, bench.messages[count:count + added])
    os.rename(extra, bench.corpora.path("added-staging"))
    clashes = set(os.listdir(inbox)) & set(os.listdir(bench.corpora.path("added-staging")))
    if clashes - {".attributes"}:
        raise BenchmarkError(f"the added messages share names with the inbox: {sorted(clashes)[:3]}")
    new_seconds = make_maildir(bench, count, added)
    sender, sent, word = sender_and_word(program, inbox)
    text_word = body_word(bench, count)
    first_seconds = first_index_seconds(bench, inbox)
    result = timed_rows(bench, "index", unchanged_rows(bench, inbox, sender, word, text_word),
                        runs=bench.sizes.list_runs * 3, warmup=1)
    result["timings"].update(added_rows(bench, inbox, sender, text_word, added))
    index_files = [os.path.join(bench.cache, name) for name in os.listdir(bench.cache)]
    result.update({"count": count, "added": added, "sender": sender, "sent": sent, "word": word,
                   "notmuch_new_s": new_seconds, "text_word": text_word,
                   "first_index_s": first_seconds,
                   "notmuch_bytes": notmuch_bytes(bench) if new_seconds is not None else None,
                   "index_bytes": sum(os.path.getsize(p) for p in index_files)})
    for name in ("indexed", "indexed-extra", "added-staging", "maildir", "maildir-staging",
                 "notmuch-home"):
        bench.corpora.remove(name)
    shutil.rmtree(bench.cache, ignore_errors=True)
    return result
