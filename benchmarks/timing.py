# SPDX-License-Identifier: MIT
"""Whole programs timed with hyperfine, their peak memory taken by /usr/bin/time.

Every timed command runs as `/usr/bin/time -f %M -a -o FILE PROGRAM ...`, so
that each run adds its peak resident set to FILE; the few milliseconds that
/usr/bin/time adds to a run fall on every program alike. Before every run
(hyperfine's --prepare, warm-up runs included) fresh_output.sh checks what
the previous run left, removes it and makes a new empty folder.
"""

import json
import os
import shlex
import subprocess
import sys
from dataclasses import dataclass, field

TIME = "/usr/bin/time"
HERE = os.path.dirname(os.path.abspath(__file__))
FRESH_OUTPUT = os.path.join(HERE, "fresh_output.sh")


class BenchmarkError(Exception):
    """A run that failed or left the wrong number of messages."""


@dataclass
class Command:
    """One program run as hyperfine times it."""

    name: str  # the row's label, and hyperfine's command name
    argv: list
    output: str = ""  # the folder it writes into, "" for none
    layout: str = "folder"  # inbox, folder or maildir: see fresh_output.sh
    expected: int = 0  # messages it must leave there
    stdin: str = ""  # a file for its standard input


@dataclass
class Timing:
    """Every run of one command: wall-clock times, mean cpu time, peak memory."""

    times: list = field(default_factory=list)
    cpu: float = 0.0  # mean user + system seconds a run
    peak_kib: int = 0  # the largest of all runs, warm-up runs included

    def to_json(self):
        return {"times": self.times, "cpu": self.cpu, "peak_kib": self.peak_kib}


class Timer:
    def __init__(self, work, results, verbose=False):
        self.work = work
        self.results = results
        self.verbose = verbose

    def _fresh_output(self, command):
        return ["sh", FRESH_OUTPUT, command.layout, command.output, str(command.expected),
                self.work]

    def _prepare(self, command):
        return shlex.join(self._fresh_output(command))

    def _memory_file(self, part, command):
        name = "".join(c if c.isalnum() else "-" for c in command.name)
        return os.path.join(self.work, f"{part}.{name}.peak")

    def _timed(self, part, command):
        argv = command.argv
        if command.stdin:
            # hyperfine without a shell gives no input: a shell that
            # becomes the program does, for the cost of its own start.
            argv = ["sh", "-c", 'exec "$@" < "$0"', command.stdin] + argv
        return shlex.join([TIME, "-f", "%M", "-a", "-o", self._memory_file(part, command)] + argv)

    def _hyperfine(self, part, commands, runs, warmup, json_path, prepare=None):
        args = ["hyperfine", "-N", "--style", "basic" if self.verbose else "none",
                "--runs", str(runs), "--warmup", str(warmup), "--export-json", json_path]
        # One --prepare for each command, or none at all.
        if prepare:
            args += ["--prepare", shlex.join(prepare)]
        elif any(command.output for command in commands):
            for command in commands:
                args += ["--prepare", self._prepare(command) if command.output else "true"]
        for command in commands:
            args += ["-n", command.name, self._timed(part, command)]
        done = subprocess.run(args, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise BenchmarkError(f"hyperfine failed on {part}:\n{done.stderr}{self._prepare_log()}")
        with open(json_path) as exported:
            return {result["command"]: result for result in json.load(exported)["results"]}

    def _prepare_log(self):
        path = os.path.join(self.work, "prepare.log")
        return open(path).read() if os.path.exists(path) else ""

    def _finish(self, command):
        """Checks and removes what the last run left."""
        if not command.output:
            return
        done = subprocess.run(self._fresh_output(command), stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise BenchmarkError(done.stderr)
        subprocess.run(["rm", "-rf", command.output], check=True)

    def measure(self, part, commands, runs, warmup=1, rounds=1, prepare=None):
        """Times the commands; returns {name: Timing}.

        With more than one round, each round is one hyperfine run of every
        command `runs` times, each starting with the next command, so that a
        noisy moment falls on all of them alike; the warm-up is in the first.
        The hyperfine JSON of each round is kept in the results folder.
        `prepare`, a command, runs before every run in place of the check of
        what the run left.
        """
        timings = {command.name: Timing() for command in commands}
        cpu_totals = dict.fromkeys(timings, 0.0)
        for command in commands:
            if os.path.exists(self._memory_file(part, command)):
                os.remove(self._memory_file(part, command))
        for round_number in range(rounds):
            turn = round_number % len(commands)
            order = commands[turn:] + commands[:turn]
            json_path = os.path.join(self.results, f"{part}.{round_number + 1}.json")
            exported = self._hyperfine(part, order, runs, warmup if round_number == 0 else 0,
                                       json_path, prepare)
            for command in order:
                result = exported[command.name]
                timings[command.name].times += result["times"]
                cpu_totals[command.name] += (result["user"] + result["system"]) * runs
                self._finish(command)
        for command in commands:
            timing = timings[command.name]
            timing.cpu = cpu_totals[command.name] / len(timing.times)
            timing.peak_kib = self._read_peak(self._memory_file(part, command))
        return timings

    @staticmethod
    def _read_peak(path):
        with open(path) as lines:
            return max(int(line) for line in lines if line.strip().isdigit())

    def peak(self, part, command, statuses=(0,)):
        """The peak memory of one run of the command, in KiB, without timing it."""
        memory = self._memory_file(part, command)
        if command.output:
            subprocess.run(self._fresh_output(command), check=True)
        log_path = os.path.join(self.work, "run.log")
        with open(log_path, "w") as log, open(command.stdin or os.devnull) as stdin:
            done = subprocess.run([TIME, "-f", "%M", "-o", memory] + command.argv,
                                  stdin=stdin, stdout=subprocess.DEVNULL, stderr=log)
        if done.returncode not in statuses:
            raise BenchmarkError(f"{shlex.join(command.argv)} exited with {done.returncode}:\n"
                                 + open(log_path).read()[:2000])
        self._finish(command)
        return self._read_peak(memory)


def progress(text):
    print(f"run-benchmark: {text}", file=sys.stderr, flush=True)
