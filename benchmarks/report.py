#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""report.py RESULTS.JSON: prints the benchmark's table from the figures that
run_benchmark.py kept: every part's rows, the reference ratios, and each
target with PASS, MISS or SKIP beside it."""

import json
import sys

sys.dont_write_bytecode = True  # the scripts leave the source tree as it is

import targets  # noqa: E402
from figures import MIB, best, count, large_ratio, mean, median, mib, ratio, size_text  # noqa: E402

ROW = "  {:<25} {:>7} {:>9} {:>7} {:>7} {:>7} {:>6} {:>8}"


def print_header(settings):
    print(f"\ninbox-import benchmark: {settings['build_type']} build, {settings['system']}, "
          f"{settings['cpus']} CPUs, work folder on {settings['file_system']}, "
          f"{settings['hyperfine']}")
    print("Times are the best of each program's runs (how many is said with each part), the\n"
          "median in brackets, the mean of the runs' times and of their cpu time (user +\n"
          "system) beside them; peak memory by /usr/bin/time, the largest of the runs. The\n"
          "host's trace goes to /dev/null; every run writes into a new empty folder.")
    load = settings.get("load")
    if load:
        print(f"Load average {load[0]:.1f} at the start, {load[1]:.1f} at the end "
              f"(other work on the machine makes the figures noisier).")
    if settings["quick"]:
        print("Quick mode: smaller corpora and fewer runs; the targets speak of the full sizes.")


def print_rows(timings, messages, total_bytes=0):
    print(ROW.format("program", "best s", "(median)", "mean s", "cpu s", "msg/s", "MiB/s",
                     "peak MiB"))
    for name, timing in timings.items():
        fastest = best(timing)
        rate = f"{total_bytes / MIB / fastest:.1f}" if total_bytes else ""
        print(ROW.format(name, f"{fastest:.3f}", f"({median(timing):7.3f})", f"{mean(timing):.3f}",
                         f"{timing['cpu']:.3f}", f"{messages / fastest:.0f}", rate,
                         f"{mib(timing['peak_kib']):.1f}"))


def runs_of(timings):
    """ "4 runs": how often each of the programs ran."""
    runs = max((len(t["times"]) for t in timings.values()), default=0)
    return f"{runs} run" + ("" if runs == 1 else "s")


def print_skipped(part):
    for name, reason in part.get("skipped", {}).items():
        print(f"  {name}: skipped, {reason}")


def print_waits(timings):
    # A program that spent a good part of its time off the processor was
    # waiting on the file system, not working: its ratios say little.
    for name, timing in timings.items():
        waited = mean(timing) - timing["cpu"]
        if waited > 0.05 * mean(timing):
            print(f"  note: {name} waited {waited:.3f} s a run off the processor, on the file "
                  "system:\n  the ratios above are disturbed (see the README on files left "
                  "from earlier runs)")


def print_messages(m):
    t = m["timings"]
    print(f"\n{count(m['count'])} messages of 1 to 50 KiB, {m['bytes'] / MIB:.1f} MiB in all, "
          f"the largest {size_text(m['largest'])}\n({runs_of(t)} each, the programs taking "
          "turns)")
    print_rows(t, m["count"], m["bytes"])
    cpu = t["inbox-import"]["cpu"] / t["floor"]["cpu"]
    print(f"  inbox-import takes {ratio(t, 'inbox-import', 'cp'):.2f}x the time of cp and "
          f"{ratio(t, 'inbox-import', 'floor'):.2f}x the time of the floor ({cpu:.2f}x\n"
          f"  its cpu time); {ratio(t, 'inbox-import', 'floor + trace'):.2f}x the time of the "
          "floor that also writes the trace's flushes")
    if "compared host" in t:
        print(f"  the compared host ({m['compared_host']}) takes "
              f"{ratio(t, 'compared host', 'inbox-import'):.3f}x the time of inbox-import")
    print_waits(t)


def print_sync(s):
    print(f"\nDelivery flushed to disk: the same {count(s['count'])} messages; inbox-import makes each "
          "durable before it is named\n(group commit), --no-sync names them unflushed; mdeliver -M "
          "reads them as one mbox with LF line\nends into a new maildir, flushing each"
          f"{'; ' + runs_of(s['timings']) + ' each, the programs taking turns' if s['timings'] else ''}")
    if s["timings"]:
        print_rows(s["timings"], s["count"], s["bytes"])
    durable = ratio(s["timings"], "inbox-import", "inbox-import --no-sync")
    if durable is not None:
        print(f"  inbox-import takes {durable:.2f}x the time of inbox-import --no-sync")
    rival = ratio(s["timings"], "mdeliver -M", "inbox-import")
    if rival is not None:
        print(f"  mdeliver -M takes {rival:.2f}x the time of inbox-import")
    old = ratio(s["timings"], "inbox-import --sync", "mdeliver -M")
    if old is not None:
        print(f"  inbox-import --sync takes {old:.2f}x the time of mdeliver -M")
    for name, flushes in s.get("flushes", {}).items():
        if flushes is None:
            print(f"  {name}: its flushes could not be counted (neither perf nor strace)")
        else:
            calls = ", ".join(f"{flushes[call]:,.1f} {call}" for call in flushes if flushes[call])
            print(f"  {name}: {calls or 'no flush'} per 1,000 messages")
    print_skipped(s)


def print_large(large):
    startup = best(large["startup"])
    small, big = size_text(large["small"]), size_text(large["large"])
    runs = runs_of({"": large["startup"]}), runs_of({"": large["paths"][0]["large"]})
    print(f"\nOne large message a run (the host's start-up, {startup * 1000:.1f} ms on a short "
          "message, is\nsubtracted from both times before the ratio; linear is "
          f"{large['large'] // large['small']}; {runs[0]} of the\nstart-up and at {small}, "
          f"{runs[1]} at {big})")
    print(f"  {'loading':<9} {small + ' s':>10} {big + ' s':>10} {'ratio':>7} "
          f"{'peak at ' + small:>22} {'peak at ' + big:>22}")
    for path in large["paths"]:
        peaks = [f"{mib(path[k]['peak_kib']):.1f} MiB "
                 f"({path[k]['peak_kib'] * 1024 / large[k]:.2f}x)" for k in ("small", "large")]
        print(f"  {path['loading']:<9} {best(path['small']):10.4f} {best(path['large']):10.4f} "
              f"{large_ratio(large, path):7.1f} {peaks[0]:>22} {peaks[1]:>22}")


def print_name_loop(loop):
    print("\nName loop: messages with one sender and one date, each taking the next free name\n"
          f"({runs_of(loop['timings'])} each)")
    print(f"  {'messages':>9} {'best s':>8} {'(median)':>9} {'ms per message':>15}")
    for number in (loop["few"], loop["many"]):
        timing = loop["timings"][str(number)]
        print(f"  {count(number):>9} {best(timing):8.3f} ({median(timing):7.3f}) "
              f"{best(timing) * 1000 / number:15.3f}")
    scale = loop["many"] / loop["few"]
    print(f"  {count(loop['many'])} against {count(loop['few'])}: "
          f"{ratio(loop['timings'], str(loop['many']), str(loop['few'])):.1f}x the time "
          f"({scale:.0f}x is linear, {scale * scale:.0f}x quadratic)")


def print_mbox(m):
    print(f"\nMbox: {count(m['count'])} messages, {m['bytes'] / MIB:.1f} MiB as one mbox with LF "
          f"line ends, {m['files_bytes'] / MIB:.1f} MiB\nas separate CR LF files (the host "
          f"{runs_of({k: v for k, v in m['timings'].items() if k != 'mdeliver -M'})} each, "
          "taking turns; mdeliver one)")
    if m["timings"]:
        print_rows(m["timings"], m["count"], m["files_bytes"])
    found = ratio(m["timings"], "inbox-import --mbox", "inbox-import, CR LF files")
    if found is not None:
        print(f"  --mbox takes {found:.2f}x the time of the same messages as separate files")
    print_skipped(m)
    memory = m["memory"]
    if "skipped" in memory:
        print(f"  peak memory on {count(memory['count'])} messages: skipped, {memory['skipped']}")
    else:
        print(f"  {count(memory['count'])} messages ({memory['bytes'] / MIB:.0f} MiB) in one mbox "
              f"with --mbox: peak {mib(memory['peak_kib']):.1f} MiB, the largest message "
              f"{size_text(memory['largest'])}")


def print_listing(listing):
    timings = listing["timings"]
    print(f"\nListing an inbox of {count(listing['count'])} messages (the listing goes to "
          "/dev/null; getfattr -d -m\n'^user\\.MAIL:' dumps the same attributes; "
          f"{runs_of(timings) + ' each' if timings else 'nothing ran'})")
    if timings:
        print_rows(timings, listing["count"])
    for name in ("inbox-list", "inbox-list --json"):
        found = ratio(timings, name, "getfattr")
        if found is not None:
            print(f"  {name} takes {found:.2f}x the time of getfattr")
    for name, kib in listing.get("few_kib", {}).items():
        print(f"  {name}: peak {mib(kib):.1f} MiB on {count(listing['few'])} messages, "
              f"{mib(timings[name]['peak_kib']):.1f} MiB on {count(listing['count'])}: "
              f"{targets.list_bytes_per_message(listing, name):.0f} bytes a message more")
    print_skipped(listing)


def print_index(index):
    print(f"\ninbox-list through its index on an inbox of {count(index['count'])} messages, "
          "against a reading\nof every file (--no-index) and notmuch on the same messages as a "
          "maildir")
    if "unavailable" in index:
        print(f"  skipped, {index['unavailable']}")
        return
    print(f"  one sender: {index['sender']} ({index['sent']} messages); a subject word: "
          f"{index['word']}")
    timings = index["timings"]
    print_rows(timings, index["count"])
    if index.get("notmuch_new_s") is not None:
        print(f"  notmuch new indexed the maildir in {index['notmuch_new_s']:.1f} s beforehand")
    print(f"  the index file: {mib(index['index_bytes'] / 1024):.1f} MiB; the first query after "
          f"{count(index['added'])} new messages, each run after the index was\n  brought up "
          "to date without them")
    print_text_index(index)
    print_skipped(index)


def print_text_index(index):
    """The full-text index beside notmuch's: the four figures it is held to."""
    timings = index["timings"]
    if "first_index_s" not in index:
        return
    print(f"  the text index, against notmuch (a word of the texts: {index.get('text_word')}):")
    body = ratio(timings, "inbox-list body:", "notmuch search body:")
    if body is not None:
        print(f"    a body word: {body:.2f}x notmuch's time")
    new_s = index.get("notmuch_new_s")
    first = index["first_index_s"]
    print(f"    the first index, text and all: {first:.1f} s"
          + (f", {first / new_s:.2f}x notmuch new's {new_s:.1f} s" if new_s else ""))
    for query, first in (("--from", "inbox-list --from, first after more"),
                         ("body:", "inbox-list body:, first after more")):
        after = ratio(timings, first, f"inbox-list {query}")
        if after is not None:
            print(f"    the first {query} query after {count(index['added'])} new messages: "
                  f"{after:.2f}x one on the unchanged index")
    print_update_cost(index)
    if index.get("notmuch_bytes"):
        print(f"    the index file: {index['index_bytes'] / index['notmuch_bytes']:.2f}x notmuch's "
              f"database ({mib(index['notmuch_bytes'] / 1024):.1f} MiB)")


def print_update_cost(index):
    """What the new messages add to the first query after them, a message:
    inbox-list's against notmuch new's, which a notmuch user runs first."""
    timings, added = index["timings"], index["added"]
    pairs = (("inbox-list --from", "inbox-list --from, first after more", "inbox-list"),
             ("notmuch search from:", "notmuch new, then search from:", "notmuch new and search"))
    for unchanged, after, label in pairs:
        if unchanged in timings and after in timings:
            cost = (best(timings[after]) - best(timings[unchanged])) / added
            print(f"    the first sender query after them, {label}: {best(timings[after]):.3f} s, "
                  f"{cost * 1000:.3f} ms a new message")


def print_memory(memory):
    few, many = count(memory["few"]), count(memory["many"])
    more = memory["many"] - memory["few"]
    grown = memory["many_kib"] - memory["few_kib"]
    print("\nThe host's peak memory against the number of files")
    print(f"  {few} messages {mib(memory['few_kib']):.1f} MiB, {many} messages "
          f"{mib(memory['many_kib']):.1f} MiB: {mib(grown):+.2f} MiB, "
          f"{grown * 1024 / more:.0f} bytes a file more")
    print(f"  {few} messages in a selection of {many} (the rest naming no file) "
          f"{mib(memory['padded_kib']):.1f} MiB: the\n  selection itself takes "
          f"{mib(memory['padded_kib'] - memory['few_kib']):+.2f} MiB, the {count(more)} more "
          f"conversions {mib(memory['many_kib'] - memory['padded_kib']):+.2f} MiB")


def print_strings(strings):
    print("\nHeader search and character count on a realistic message, per call (Google "
          "Benchmark),\nagainst the plain byte loop each replaces")
    if "skipped" in strings:
        print(f"  skipped, {strings['skipped']}")
        return
    print(f"  {'operation':<11} {'text':>9} {'ours µs':>10} {'loop µs':>10} {'speed-up':>9} "
          f"{'ours GiB/s':>11}")
    cases = {case["name"]: case for case in strings["cases"]}
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    for name, ours in cases.items():
        operation, kind, size = name.split("/")
        plain = cases.get(f"{operation}/plain loop/{size}")
        if kind != "ours" or plain is None:
            continue
        if ours.get("error_message") or plain.get("error_message"):
            print(f"  {operation:<11} {size_text(int(size)):>9} failed: "
                  f"{ours.get('error_message') or plain.get('error_message')}")
            continue
        us = [case["real_time"] * scale[case["time_unit"]] for case in (ours, plain)]
        print(f"  {operation:<11} {size_text(int(size)):>9} {us[0]:10.3f} {us[1]:10.3f} "
              f"{us[1] / us[0]:8.1f}x {ours['bytes_per_second'] / 2**30:11.2f}")


def print_report(results):
    print_header(results["settings"])
    print_messages(results["messages"])
    results["memory"]["many_kib"] = results["messages"]["timings"]["inbox-import"]["peak_kib"]
    print_sync(results["sync"])
    print_large(results["large"])
    print_name_loop(results["name_loop"])
    print_mbox(results["mbox"])
    print_listing(results["listing"])
    if "index" in results:
        print_index(results["index"])
    print_memory(results["memory"])
    print_strings(results["strings"])
    targets.print_targets(results)
    print(f"\nThe whole benchmark took {results['settings'].get('seconds', 0):.0f} s.")


def main():
    if len(sys.argv) != 2:
        print("usage: report.py RESULTS.JSON", file=sys.stderr)
        return 2
    with open(sys.argv[1]) as results:
        print_report(json.load(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
