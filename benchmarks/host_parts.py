# SPDX-License-Identifier: MIT
"""The parts of the benchmark that time the host on its own kinds of input:
many realistic messages against the floor and cp, memory against the
number of files, one large message on each loading path, the name loop."""

import os
from dataclasses import dataclass, field

from corpora import Corpora
from settings import Programs, Sizes
from timing import Command, Timer, progress


@dataclass
class Bench:
    programs: Programs
    sizes: Sizes
    timer: Timer
    corpora: Corpora
    host_options: set  # the long options inbox-import's --help names
    list_options: set  # and inbox-list's
    messages: list = field(default_factory=list)  # the realistic corpus, in order
    cache: str = ""  # where inbox-list keeps its indexes, in the work folder

    def output(self, name):
        """A folder a run writes into; fresh_output.sh makes and removes it."""
        return self.corpora.path("out-" + "".join(c if c.isalnum() else "-" for c in name))

    def host(self, name, listing, expected, options=(), program=""):
        boot = self.output(name)
        return Command(name, [program or self.programs.host, *options, "--boot", boot,
                              "--files-from", listing], boot, "inbox", expected)

    def floor(self, name, listing, expected, options=()):
        inbox = self.output(name)
        return Command(name, [self.programs.floor, *options, inbox, listing], inbox, "folder",
                       expected)


def timings_json(timings):
    return {name: timing.to_json() for name, timing in timings.items()}


def many_messages(bench):
    progress("realistic messages: the host, the floor and cp")
    count = bench.sizes.messages
    paths = bench.messages[:count]
    listing = bench.corpora.list_file("messages.list", paths)
    commands = [bench.host("inbox-import", listing, count),
                bench.floor("floor", listing, count),
                bench.floor("floor + trace", listing, count, ["--trace"])]
    # cp is handed all the files at once, as `cp FILE... DIR`; the shell
    # that reads them from the list becomes cp, since so long a command
    # line cannot pass through hyperfine's one argument.
    cp_folder = bench.output("cp")
    commands.append(Command("cp", ["bash", "-c", 'mapfile -t files < "$0" && exec "$1" -t "$2" '
                                   '-- "${files[@]}"', listing, bench.programs.cp, cp_folder],
                            cp_folder, "folder", count))
    if bench.programs.compare_host:
        commands.append(bench.host("compared host", listing, count,
                                   program=bench.programs.compare_host))
    timings = bench.timer.measure("messages", commands, runs=1, warmup=1,
                                  rounds=bench.sizes.runs)
    sizes = [os.path.getsize(path) for path in paths]
    return {"count": count, "bytes": sum(sizes), "largest": max(sizes),
            "compared_host": bench.programs.compare_host, "timings": timings_json(timings)}


def memory(bench):
    """The host's peak on a tenth of the messages, and on that tenth in a
    selection as long as all of them (the rest naming no file)."""
    progress("memory against the number of files")
    few = bench.sizes.messages // 10
    paths = bench.messages[:bench.sizes.messages]
    # Entries as long as the messages' paths, in a folder that does not
    # exist: the selection is as long, the conversions as few.
    missing = [path.replace("/messages/", "/missings/") for path in paths[few:]]
    few_list = bench.corpora.list_file("few.list", paths[:few])
    padded_list = bench.corpora.list_file("padded.list", paths[:few] + missing)
    # Files not found make a run that reports them end with status 3.
    few_kib = max(bench.timer.peak("memory", bench.host("few", few_list, few))
                  for _ in range(2))
    padded_kib = max(bench.timer.peak("memory", bench.host("padded", padded_list, few),
                                      statuses=(0, 3)) for _ in range(2))
    return {"few": few, "many": len(paths), "few_kib": few_kib, "padded_kib": padded_kib}


def large(bench):
    progress("large messages")
    small_size, large_size = bench.sizes.large_small, bench.sizes.large_large
    short = bench.corpora.same_name("short", 1)
    commands = {small_size: [bench.host("start-up", bench.corpora.list_file("short.list", short),
                                        1)], large_size: []}
    loadings = []
    for size in (small_size, large_size):
        for loading, path in bench.corpora.large("large", size):
            listing = bench.corpora.list_file(os.path.basename(path) + ".list", [path])
            commands[size].append(bench.host(f"{loading} {size}", listing, 1))
            if loading not in loadings:
                loadings.append(loading)
    # The ratio subtracts the start-up from the small message's time, of
    # which it is a good part: both are taken more often.
    timings = bench.timer.measure("large-small", commands[small_size],
                                  runs=bench.sizes.short_runs, warmup=2)
    timings.update(bench.timer.measure("large", commands[large_size],
                                       runs=bench.sizes.large_runs, warmup=1))
    bench.corpora.remove("large")
    return {"small": small_size, "large": large_size,
            "startup": timings["start-up"].to_json(),
            "paths": [{"loading": loading,
                       "small": timings[f"{loading} {small_size}"].to_json(),
                       "large": timings[f"{loading} {large_size}"].to_json()}
                      for loading in loadings]}


def name_loop(bench):
    progress("the name loop")
    commands = []
    for count in (bench.sizes.name_few, bench.sizes.name_many):
        paths = bench.corpora.same_name(f"same-{count}", count)
        commands.append(bench.host(str(count), bench.corpora.list_file(f"same-{count}.list",
                                                                       paths), count))
    timings = bench.timer.measure("name-loop", commands, runs=1, warmup=0,
                                  rounds=bench.sizes.name_runs)
    return {"few": bench.sizes.name_few, "many": bench.sizes.name_many,
            "timings": timings_json(timings)}
