# SPDX-License-Identifier: MIT
"""The parts of the benchmark that set the host and the listing tool against
the mail tools that do the same jobs: delivery flushed to disk beside
mdeliver, mbox files, the listing beside getfattr; and the micro-benchmarks
of the header search and character count. A row whose program lacks the
option (it lands from other work) or is not installed is skipped with a
note saying why."""

import json
import os
import shutil
import subprocess

from corpora import regular_files
from host_parts import timings_json
from timing import BenchmarkError, Command, progress

GETFATTR_PATTERN = r"^user\.MAIL:"


def mdeliver(bench, name, mbox, count):
    maildir = bench.output(name)
    return Command(name, [bench.programs.mdeliver, "-M", maildir], maildir, "maildir", count,
                   stdin=mbox)


def lacking(bench, option):
    """Why the host cannot run a row with `option`, or ""."""
    return "" if option in bench.host_options else f"this inbox-import has no {option}"


def no_mdeliver(bench):
    return "" if bench.programs.mdeliver else "no mdeliver (Debian package mblaze)"


def timed_rows(bench, part, rows, **how):
    """Times the rows that can run ({name: (skip reason, command)});
    returns {"timings": ..., "skipped": {name: reason}}."""
    commands = [command for reason, command in rows.values() if not reason]
    timings = bench.timer.measure(part, commands, **how) if commands else {}
    return {"timings": timings_json(timings),
            "skipped": {name: reason for name, (reason, _) in rows.items() if reason}}


# The flushes a run makes, as system calls: each fsync, fdatasync and
# syncfs counts one; a syncfs is one round of flushing (one journal commit)
# for the whole file system.
FLUSH_CALLS = ("fsync", "fdatasync", "syncfs")


def count_flushes(argv, stdin_path):
    """{call: count} for one run of argv, through perf's counts of the
    system calls (or strace's where perf cannot count them); None when
    neither can."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    try:
        events = ",".join(f"syscalls:sys_enter_{call}" for call in FLUSH_CALLS)
        perf = subprocess.run(["perf", "stat", "-x", ",", "-e", events, "--", *argv], stdin=stdin,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              check=False) if shutil.which("perf") else None
        if perf is not None and perf.returncode == 0:
            counts = {}
            for line in perf.stderr.splitlines():
                fields = line.split(",")
                if len(fields) > 2 and fields[2].startswith("syscalls:sys_enter_") and fields[0].isdigit():
                    counts[fields[2][len("syscalls:sys_enter_"):]] = int(fields[0])
            if len(counts) == len(FLUSH_CALLS):
                return counts
        if not shutil.which("strace"):
            return None
        if stdin_path:
            stdin.seek(0)
        traced = subprocess.run(["strace", "-f", "-c", "-e", "trace=" + ",".join(FLUSH_CALLS), "--",
                                 *argv], stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True, check=False)
        counts = dict.fromkeys(FLUSH_CALLS, 0)
        for line in traced.stderr.splitlines():
            fields = line.split()
            if fields and fields[-1] in counts and len(fields) >= 5:
                counts[fields[-1]] = int(fields[3])
        return counts
    finally:
        if stdin_path:
            stdin.close()


def flushes_of(command):
    """The flushes of one more run of the command into a new folder of its
    own, per 1,000 messages; None when they cannot be counted."""
    output = command.output + "-counted"
    argv = [output if arg == command.output else arg for arg in command.argv]
    shutil.rmtree(output, ignore_errors=True)
    if command.layout == "maildir":
        for sub in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(output, sub))
    counts = count_flushes(argv, command.stdin)
    shutil.rmtree(output, ignore_errors=True)
    if counts is None:
        return None
    return {call: 1000.0 * n / command.expected for call, n in counts.items()}


def sync(bench):
    progress("delivery flushed to disk: inbox-import --no-sync, inbox-import and mdeliver -M")
    count = bench.sizes.messages
    listing = bench.corpora.list_file("sync.list", bench.messages[:count])
    mbox = bench.corpora.mbox("sync.mbox", count) if not no_mdeliver(bench) else ""
    if "--no-sync" in bench.host_options:
        # The default run is the durable one; --no-sync is the run without
        # any flush that the default once was.
        hosts = {"inbox-import --no-sync": ["--no-sync"], "inbox-import": []}
    else:
        hosts = {"inbox-import": [], "inbox-import --sync": ["--sync"]}
    rows = {name: (lacking(bench, options[0]) if options else "",
                   bench.host(name, listing, count, options)) for name, options in hosts.items()}
    rows["mdeliver -M"] = (no_mdeliver(bench), mdeliver(bench, "mdeliver -M", mbox, count))
    result = timed_rows(bench, "sync", rows, runs=1, warmup=0, rounds=bench.sizes.sync_runs)
    flushes = {}
    for name, (reason, command) in rows.items():
        if not reason:
            flushes[name] = flushes_of(command)
    bench.corpora.remove("sync.mbox")
    files_bytes = sum(os.path.getsize(path) for path in bench.messages[:count])
    return {"count": count, "bytes": files_bytes, "flushes": flushes, **result}


def mbox(bench):
    progress("mbox files: --mbox, the same messages as files, mdeliver -M")
    count = bench.sizes.mbox_messages
    path = bench.corpora.mbox("mbox", count)
    files = bench.corpora.mbox_messages("mbox-messages", count)
    boot = bench.output("inbox-import --mbox")
    rows = {"inbox-import --mbox": (lacking(bench, "--mbox"),
                                    Command("inbox-import --mbox", [bench.programs.host, "--mbox",
                                            "--boot", boot, path], boot, "inbox", count)),
            "inbox-import, CR LF files": ("", bench.host(
                "inbox-import, CR LF files", bench.corpora.list_file("mbox.list", files), count))}
    result = timed_rows(bench, "mbox", rows, runs=1, warmup=1, rounds=bench.sizes.mbox_runs)
    tools = timed_rows(bench, "mbox-mdeliver",
                       {"mdeliver -M": (no_mdeliver(bench),
                                        mdeliver(bench, "mdeliver -M", path, count))},
                       runs=1, warmup=0)
    result["timings"].update(tools["timings"])
    result["skipped"].update(tools["skipped"])
    sizes = {"bytes": os.path.getsize(path), "files_bytes": sum(map(os.path.getsize, files))}
    for name in ("mbox", "mbox-messages"):
        bench.corpora.remove(name)
    return {"count": count, **sizes, **result, "memory": mbox_memory(bench)}


def mbox_memory(bench):
    """The host's peak on a large mbox: only the message at hand may be held."""
    count = bench.sizes.mbox_memory
    reason = lacking(bench, "--mbox")
    if reason:
        return {"count": count, "skipped": reason}
    progress(f"memory on an mbox of {count:,} messages")
    path = bench.corpora.mbox("memory.mbox", count)
    boot = bench.output("memory --mbox")
    peak = bench.timer.peak("mbox", Command("memory --mbox", [bench.programs.host, "--mbox",
                                            "--boot", boot, path], boot, "inbox", count))
    result = {"count": count, "bytes": os.path.getsize(path), "peak_kib": peak,
              "largest": largest_in(bench, count)}
    bench.corpora.remove("memory.mbox")
    return result


def largest_in(bench, count):
    """The largest of the first `count` realistic messages, as the mbox holds them
    (at most two bytes more than the file, for a line end)."""
    return max(os.path.getsize(p) for p in bench.messages[:count]) + 2


def make_inbox(bench, name, count, messages=None):
    """An inbox of `count` converted realistic messages (the first ones, or
    `messages`), for listing."""
    boot = bench.corpora.path(name)
    listing = bench.corpora.list_file(name + ".list", (messages or bench.messages)[:count])
    with open(os.devnull, "w") as trace:
        subprocess.run([bench.programs.host, "--boot", boot, "--files-from", listing],
                       stdout=trace, stderr=subprocess.DEVNULL, check=False)
    inbox = os.path.join(boot, "home", "mail", "in")
    made = len(regular_files(inbox))
    if made != count:
        raise BenchmarkError(f"the inbox for listing holds {made} of {count} messages")
    return inbox


def listing(bench):
    progress("listing the inbox: inbox-list and getfattr")
    count, few = bench.sizes.listed, bench.sizes.listed_few
    program = bench.programs.inbox_list
    no_list = "" if program else "no inbox-list in this build"
    no_json = no_list or ("" if "--json" in bench.list_options else "this inbox-list has no --json")
    no_getfattr = "" if bench.programs.getfattr else "no getfattr (Debian package attr)"
    if no_list and no_getfattr:
        return {"count": count, "timings": {}, "skipped": {"inbox-list": no_list,
                                                          "getfattr": no_getfattr}}
    inbox = make_inbox(bench, "listed", count)
    # getfattr gets the inbox's files as a user would give them, INBOX/*:
    # the shell that expands the names becomes getfattr.
    getfattr = ["sh", "-c", 'cd "$0" && exec "$1" -d -m "$2" -- *', inbox,
                bench.programs.getfattr, GETFATTR_PATTERN]
    rows = {"inbox-list": (no_list, Command("inbox-list", [program, "--folder", inbox])),
            "inbox-list --json": (no_json, Command("inbox-list --json",
                                                   [program, "--json", "--folder", inbox])),
            "getfattr": (no_getfattr, Command("getfattr", getfattr))}
    result = timed_rows(bench, "listing", rows, runs=bench.sizes.list_runs, warmup=1)
    if not no_list:
        few_inbox = make_inbox(bench, "listed-few", few)
        few_runs = {"inbox-list": [program, "--folder", few_inbox],
                    "inbox-list --json": [program, "--json", "--folder", few_inbox]}
        result["few_kib"] = {name: bench.timer.peak("listing", Command(name, argv))
                             for name, argv in few_runs.items() if name not in result["skipped"]}
        bench.corpora.remove("listed-few")
    bench.corpora.remove("listed")
    return {"count": count, "few": few, **result}


def strings(bench):
    program = bench.programs.string_benchmark
    if not program:
        return {"skipped": "built without Google Benchmark (Debian package libbenchmark-dev)"}
    progress("the header search and character count (Google Benchmark)")
    out = os.path.join(bench.timer.results, "strings.json")
    done = subprocess.run([program, f"--benchmark_min_time={bench.sizes.string_min_time}",
                           "--benchmark_out_format=json", f"--benchmark_out={out}"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise BenchmarkError(f"{program} failed:\n{done.stderr}")
    with open(out) as exported:
        cases = json.load(exported)["benchmarks"]
    return {"cases": [{key: case.get(key) for key in
                       ("name", "real_time", "time_unit", "bytes_per_second", "error_message")}
                      for case in cases]}
