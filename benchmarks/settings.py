# SPDX-License-Identifier: MIT
"""What the benchmark runs: corpus sizes and runs, and the programs at hand."""

import os
import re
import shutil
import subprocess
from dataclasses import dataclass


@dataclass(frozen=True)
class Sizes:
    messages: int = 10000  # the realistic corpus of the main comparison
    runs: int = 4  # runs of each program on it, one a round
    large_small: int = 4 << 20
    large_large: int = 64 << 20
    large_runs: int = 5
    short_runs: int = 15  # of the start-up and the small large messages: quick, and noisy
    name_few: int = 500  # the name loop
    name_many: int = 2000
    name_runs: int = 3
    sync_runs: int = 3  # delivery flushed to disk: mdeliver is slow, so few
    mbox_messages: int = 5000
    mbox_runs: int = 3
    mbox_memory: int = 20000  # the mbox whose peak memory is taken
    listed: int = 20000  # messages in the inbox that is listed
    listed_few: int = 2000  # the smaller inbox, for memory per message
    list_runs: int = 3
    index_added: int = 1000  # messages that come after the index was brought up to date
    string_min_time: float = 0.1  # Google Benchmark's seconds per case


FULL = Sizes()
# The same kinds of run on smaller corpora, fewer times. The large messages
# and the name loop keep their sizes: they are quick, and their ratios mean
# little at smaller ones.
QUICK = Sizes(messages=2000, runs=2, large_runs=2, short_runs=5, name_runs=1, sync_runs=1, mbox_messages=1000,
              mbox_runs=2, mbox_memory=5000, listed=5000, listed_few=500, list_runs=2, index_added=250,
              string_min_time=0.02)


def options_of(program):
    """The long options a program's --help names ("--sync", ...); empty when it has none."""
    try:
        done = subprocess.run([program, "--help"], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, timeout=30)
    except OSError:
        return set()
    return set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", done.stdout))


def executable(path):
    return bool(path) and os.path.isfile(path) and os.access(path, os.X_OK)


@dataclass
class Programs:
    host: str
    floor: str
    make_corpus: str
    inbox_list: str = ""  # "" when this tree has none
    string_benchmark: str = ""  # "" when built without Google Benchmark
    compare_host: str = ""  # another build of the host, timed beside it
    cp: str = ""
    mdeliver: str = ""  # "" when mblaze is not installed
    getfattr: str = ""  # "" when attr is not installed
    notmuch: str = ""  # "" when notmuch is not installed

    @staticmethod
    def found(args):
        return Programs(
            host=args.host, floor=args.floor, make_corpus=args.make_corpus,
            inbox_list=args.list if executable(args.list) else "",
            string_benchmark=args.string_benchmark if executable(args.string_benchmark) else "",
            compare_host=args.compare_host or "",
            cp=shutil.which("cp") or "",
            mdeliver=shutil.which("mdeliver") or "",
            getfattr=shutil.which("getfattr") or "",
            notmuch=shutil.which("notmuch") or "")
