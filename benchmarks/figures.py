# SPDX-License-Identifier: MIT
"""Small helpers shared by the table and its targets: reading a timing as
results.json keeps it, and writing numbers and sizes the table's way."""

import statistics

MIB = 1024 * 1024


def best(timing):
    return min(timing["times"])


def median(timing):
    return statistics.median(timing["times"])


def mean(timing):
    return statistics.fmean(timing["times"])


def count(number):
    """10000 as "10,000"."""
    return f"{number:,}"


def size_text(size):
    return f"{size // MIB} MiB" if size % MIB == 0 else f"{size / 1024:.1f} KiB"


def mib(kib):
    return kib / 1024


def verdict(met):
    return "PASS" if met else "MISS"


def ratio(timings, name, other):
    """`name`'s best time as a multiple of `other`'s; None when either did not run."""
    if name not in timings or other not in timings:
        return None
    return best(timings[name]) / best(timings[other])


def large_ratio(large, path):
    """The large message's time over the small one's, start-up subtracted."""
    startup = best(large["startup"])
    return (best(path["large"]) - startup) / (best(path["small"]) - startup)


# The targets.
FLOOR_RATIO = 1.25  # the many-message run against the floor
LARGE_RATIO = 20  # the large message's time against the small one's (16 is linear)
PEAK_PER_MESSAGE = 3  # peak memory: this many times the largest message,
PEAK_ALLOWANCE_KIB = 16 * 1024  # plus this much
FLAT_MEMORY_KIB = 1024  # growth allowed from nine tenths more conversions
NAME_LOOP_RATIO = 5  # four times the messages with one name (4 is linear)
SYNC_RATIO = 1.0  # an inbox-import of before group commit: --sync against mdeliver -M
DURABLE_RATIO = 1.25  # the durable default against --no-sync
MDELIVER_RATIO = 3.0  # mdeliver -M against the durable default, at least
MBOX_RATIO = 1.3  # --mbox against the same messages as separate files
LIST_RATIO = 1.5  # inbox-list against getfattr dumping the same attributes
LIST_BYTES_PER_MESSAGE = 2048  # inbox-list's memory for each message more
INDEX_SENDER_S = 0.050  # one sender through the index, on the unchanged inbox


def peak_limit_kib(largest_bytes):
    return PEAK_PER_MESSAGE * largest_bytes / 1024 + PEAK_ALLOWANCE_KIB
