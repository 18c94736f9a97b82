# SPDX-License-Identifier: MIT
"""The benchmark's targets, each with PASS or MISS, or SKIP with the reason
when the program at hand cannot run the row it is judged on."""

import figures as f
from figures import best, count, mib, ratio, size_text

LINE = "  {:<50} {:<40} {}"


def line(label, text, met):
    print(LINE.format(label, text, f.verdict(met)))


def skipped(label, reason):
    print(LINE.format(label, reason[:40], "SKIP"))


def host_peaks(results):
    """(what, peak KiB, largest message) for every host run with its own corpus."""
    m, large = results["messages"], results["large"]
    loop = results["name_loop"]["timings"]
    peaks = [(count(m["count"]) + " messages", m["timings"]["inbox-import"]["peak_kib"],
              m["largest"]),
             (count(results["memory"]["few"]) + " messages", results["memory"]["few_kib"],
              m["largest"]),
             ("name loop", max(t["peak_kib"] for t in loop.values()), 2048)]
    for path in large["paths"]:
        for key in ("small", "large"):
            peaks.append((f"{path['loading']}, {size_text(large[key])}", path[key]["peak_kib"],
                          large[key]))
    for part in ("sync", "mbox"):
        for name, timing in results[part]["timings"].items():
            if name.startswith("inbox-import"):
                peaks.append((name, timing["peak_kib"], m["largest"] + 2))
    return peaks


def time_targets(results):
    t = results["messages"]["timings"]
    floor = ratio(t, "inbox-import", "floor")
    line("many messages within 1.25x of the floor", f"{floor:.2f}x", floor <= f.FLOOR_RATIO)
    large = results["large"]
    worst = max(large["paths"], key=lambda path: f.large_ratio(large, path))
    found = f.large_ratio(large, worst)
    line(f"{size_text(large['large'])}/{size_text(large['small'])} time ratio at most 20 on every "
         "path", f"{found:.1f} at most ({worst['loading']})", found <= f.LARGE_RATIO)
    loop = results["name_loop"]
    found = ratio(loop["timings"], str(loop["many"]), str(loop["few"]))
    line(f"name loop: {count(loop['many'])} against {count(loop['few'])} at most 5x the time",
         f"{found:.1f}x", found <= f.NAME_LOOP_RATIO)


def memory_targets(results):
    checks = host_peaks(results)
    what, peak, largest = max(checks, key=lambda c: c[1] / f.peak_limit_kib(c[2]))
    line("peak memory at most 3x the message + 16 MiB",
         f"{mib(peak):.1f} of {f.peak_limit_kib(largest) / 1024:.1f} MiB ({what})",
         peak <= f.peak_limit_kib(largest))
    memory = results["memory"]
    growth = memory["many_kib"] - memory["padded_kib"]
    line("memory does not grow with the number of files",
         f"{mib(growth):+.2f} MiB ({count(memory['many'] - memory['few'])} more files)",
         growth <= f.FLAT_MEMORY_KIB)


def sync_targets(results):
    s = results["sync"]
    if "inbox-import --no-sync" not in s["timings"] and "inbox-import --no-sync" not in s["skipped"]:
        label = "--sync no slower than mdeliver -M"
        reason = s["skipped"].get("inbox-import --sync") or s["skipped"].get("mdeliver -M")
        if reason:
            return skipped(label, reason)
        found = ratio(s["timings"], "inbox-import --sync", "mdeliver -M")
        return line(label, f"{found:.2f}x", found <= f.SYNC_RATIO)
    label = "durable default within 1.25x of --no-sync"
    reason = s["skipped"].get("inbox-import --no-sync")
    if reason:
        skipped(label, reason)
    else:
        found = ratio(s["timings"], "inbox-import", "inbox-import --no-sync")
        line(label, f"{found:.2f}x", found <= f.DURABLE_RATIO)
    label = "mdeliver -M at least 3x the durable default"
    reason = s["skipped"].get("mdeliver -M")
    if reason:
        return skipped(label, reason)
    found = ratio(s["timings"], "mdeliver -M", "inbox-import")
    line(label, f"{found:.2f}x", found >= f.MDELIVER_RATIO)


def mbox_targets(results):
    m = results["mbox"]
    memory = m["memory"]
    label = "--mbox peak at most 3x the message + 16 MiB"
    if "skipped" in memory:
        skipped(label, memory["skipped"])
    else:
        limit = f.peak_limit_kib(memory["largest"])
        line(label, f"{mib(memory['peak_kib']):.1f} of {limit / 1024:.1f} MiB "
             f"({count(memory['count'])} messages)", memory["peak_kib"] <= limit)
    label = "--mbox within 1.3x of the same messages as files"
    reason = m["skipped"].get("inbox-import --mbox")
    if reason:
        return skipped(label, reason)
    found = ratio(m["timings"], "inbox-import --mbox", "inbox-import, CR LF files")
    line(label, f"{found:.2f}x", found <= f.MBOX_RATIO)


def list_bytes_per_message(listing, name):
    grown = listing["timings"][name]["peak_kib"] - listing["few_kib"][name]
    return grown * 1024 / (listing["count"] - listing["few"])


def listing_targets(results):
    listing = results["listing"]
    reasons = listing["skipped"]
    for name in ("inbox-list", "inbox-list --json"):
        label = f"{name} within 1.5x of getfattr"
        reason = reasons.get(name) or reasons.get("getfattr")
        if reason:
            skipped(label, reason)
            continue
        found = ratio(listing["timings"], name, "getfattr")
        line(label, f"{found:.2f}x", found <= f.LIST_RATIO)
    label = "inbox-list memory at most 2 KiB a message more"
    measured = listing.get("few_kib", {})
    if not measured:
        return skipped(label, reasons.get("inbox-list", "not measured"))
    name = max(measured, key=lambda n: list_bytes_per_message(listing, n))
    found = list_bytes_per_message(listing, name)
    line(label, f"{found:.0f} bytes ({name})", found <= f.LIST_BYTES_PER_MESSAGE)


def index_targets(results):
    index = results.get("index", {})
    label = f"one sender through the index on {count(index.get('count', 0))}, at most 50 ms"
    if "unavailable" in index or not index:
        return skipped(label, index.get("unavailable", "not measured"))
    t = index["timings"]
    found = best(t["inbox-list --from"])
    line(label, f"{found * 1000:.1f} ms", found <= f.INDEX_SENDER_S)
    found = best(t["inbox-list --from, first after more"])
    today = best(t["inbox-list --no-index --from, after more"])
    line(f"first query after {count(index['added'])} more, under a full reading",
         f"{found * 1000:.0f} of {today * 1000:.0f} ms", found < today)
    found, today = best(t["inbox-list"]), best(t["inbox-list --no-index"])
    line("the whole listing no slower than a full reading", f"{found * 1000:.0f} of "
         f"{today * 1000:.0f} ms", found <= today)


def print_targets(results):
    print("\nTargets")
    time_targets(results)
    memory_targets(results)
    sync_targets(results)
    mbox_targets(results)
    listing_targets(results)
    index_targets(results)
