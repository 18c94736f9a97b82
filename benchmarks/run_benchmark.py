#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""run_benchmark.py --host PROGRAM --floor PROGRAM --make-corpus PROGRAM [options]

Generates the corpora in a temporary folder, times the host on them with
hyperfine against cp, the floor program and the mail tools that do the
same jobs, prints the table (report.py) and removes the folder again,
however the run ends. The figures are kept as results.json, and each
hyperfine run's own JSON beside it, in the results folder.
"""

import argparse
import json
import os
import platform
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The scripts run from the source tree, which they leave as it is.
sys.dont_write_bytecode = True

import host_parts  # noqa: E402 (after the line above)
import index_parts  # noqa: E402
import report  # noqa: E402
import tool_parts  # noqa: E402
from corpora import Corpora  # noqa: E402
from settings import FULL, QUICK, Programs, executable, options_of  # noqa: E402
from timing import TIME, BenchmarkError, Timer  # noqa: E402


def parse_args():
    parser = argparse.ArgumentParser(prog="run_benchmark.py", description=__doc__.split("\n")[2])
    parser.add_argument("--host", required=True, help="inbox-import")
    parser.add_argument("--floor", required=True, help="floor-import")
    parser.add_argument("--make-corpus", required=True, help="make-corpus")
    parser.add_argument("--list", default="", help="inbox-list (its rows are skipped without it)")
    parser.add_argument("--string-benchmark", default="", help="string-benchmark")
    parser.add_argument("--compare-host", default="",
                        help="another build of inbox-import, timed beside --host on the messages")
    parser.add_argument("--build-type", default="unknown", help="named in the table's first line")
    parser.add_argument("--results", default="benchmark-results",
                        help="folder for results.json and hyperfine's JSON (default %(default)s)")
    parser.add_argument("--quick", action="store_true",
                        help="smaller corpora and fewer runs: figures for a glance, in a minute")
    parser.add_argument("--verbose", action="store_true", help="show hyperfine's own output")
    parser.add_argument("--only-sync", action="store_true",
                        help="run only the part of delivery flushed to disk, and print its rows")
    parser.add_argument("--only-index", action="store_true",
                        help="run only the part of inbox-list's index against notmuch, and print "
                             "its rows")
    return parser.parse_args()


def missing_tools(programs):
    problems = [f"cannot run {path}" for path in
                (programs.host, programs.floor, programs.make_corpus, programs.compare_host)
                if path and not executable(path)]
    for tool, package in (("hyperfine", "hyperfine"), (TIME, "time"), ("cp", "coreutils")):
        if not shutil.which(tool):
            problems.append(f"{tool} not found (Debian package {package})")
    return problems


def file_system_of(path):
    """The type of the file system holding `path`, as /proc/self/mounts names it."""
    path = os.path.realpath(path)
    best, kind = "", "unknown"
    with open("/proc/self/mounts") as mounts:
        for line in mounts:
            fields = line.split()
            point = fields[1].replace("\\040", " ")
            inside = path == point or path.startswith(point.rstrip("/") + "/")
            if inside and len(point) >= len(best):
                best, kind = point, fields[2]
    return kind


def run_parts(bench):
    results = {}
    count = max(bench.sizes.messages, bench.sizes.listed + bench.sizes.index_added,
                bench.sizes.mbox_memory)
    bench.messages = bench.corpora.messages("messages", count)
    for name, part in (("messages", host_parts.many_messages), ("memory", host_parts.memory),
                       ("large", host_parts.large), ("name_loop", host_parts.name_loop),
                       ("sync", tool_parts.sync), ("mbox", tool_parts.mbox),
                       ("listing", tool_parts.listing), ("index", index_parts.index),
                       ("strings", tool_parts.strings)):
        results[name] = part(bench)
    return results


def settings_json(args, work, programs):
    hyperfine = subprocess.run(["hyperfine", "--version"], stdout=subprocess.PIPE, text=True)
    return {"build_type": args.build_type, "quick": args.quick, "file_system": file_system_of(work),
            "system": f"{platform.system()} {platform.release()}", "cpus": os.cpu_count(),
            "hyperfine": hyperfine.stdout.strip(), "host": programs.host,
            "load": [os.getloadavg()[0]],
            "sizes": (QUICK if args.quick else FULL).__dict__}


def clear_results(folder):
    """Removes what an earlier run left in the results folder, so that no
    hyperfine JSON of another run stands beside this run's."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if re.fullmatch(r"[a-z-]+\.[0-9]+\.json|strings\.json|results\.json", name):
            os.remove(os.path.join(folder, name))


def stop_on_signal(number, _frame):
    raise SystemExit(128 + number)


def main():
    args = parse_args()
    programs = Programs.found(args)
    problems = missing_tools(programs)
    if problems:
        print("run-benchmark: " + "\nrun-benchmark: ".join(problems), file=sys.stderr)
        return 1
    clear_results(args.results)
    work = tempfile.mkdtemp(prefix="inbox-import-benchmark.", dir=os.environ.get("TMPDIR") or None)
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, stop_on_signal)
    start = time.monotonic()
    # inbox-list keeps its indexes in the work folder, never in the user's cache.
    os.environ["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    try:
        bench = host_parts.Bench(programs, QUICK if args.quick else FULL,
                                 Timer(work, args.results, args.verbose),
                                 Corpora(programs.make_corpus, work),
                                 options_of(programs.host),
                                 options_of(programs.inbox_list) if programs.inbox_list else set(),
                                 cache=os.path.join(work, "cache", "inbox-import"))
        if args.only_sync:
            bench.messages = bench.corpora.messages("messages", bench.sizes.messages)
            sync = tool_parts.sync(bench)
            report.print_sync(sync)
            return 0
        if args.only_index:
            sizes = bench.sizes
            bench.messages = bench.corpora.messages("messages", sizes.listed + sizes.index_added)
            settings = settings_json(args, work, programs)
            index = index_parts.index(bench)
            settings["load"].append(os.getloadavg()[0])
            report.print_header(settings)
            report.print_index(index)
            return 0
        results = {"settings": settings_json(args, work, programs), **run_parts(bench)}
    except (BenchmarkError, subprocess.CalledProcessError) as error:
        print(f"run-benchmark: {error}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    results["settings"]["seconds"] = time.monotonic() - start
    results["settings"]["load"].append(os.getloadavg()[0])
    path = os.path.join(args.results, "results.json")
    with open(path, "w") as out:
        json.dump(results, out, indent=1)
    report.print_report(results)
    print(f"\nThe figures are in {path} (python3 {report.__file__} {path} prints them again).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
