#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Power cuts at every moment of whole runs of inbox-import.

Each run writes into a boot folder on power-cut-fs, a FUSE file system that
passes every call on and logs those that change what a disk keeps. The log
is replayed to compute, for a cut after each logged call, what the disk
would hold, at its worst:

- whole: every entry under a message name could have reached the disk (on
  ext4 names and attributes go to the journal within seconds), but a file's
  contents and attributes, and the entries of the folders of attributes
  kept beside it, only as far as they were flushed. Every message name must
  lead to a whole message: its text, its attributes and its sidecar values
  all flushed.
- counted: after the run, only what was flushed: the entries of a folder
  as of its last flush. Every message the run reported converted must be
  there whole.

The default run must pass both at every cut; a run with --no-sync must
fail them, which shows the test can fail.

    power_cut_test.py POWER-CUT-FS INBOX-IMPORT

Exits 0 when all holds, 1 when not, 77 (skipped) when FUSE cannot be used.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
INBOX = "/boot/home/mail/in"
SIDECAR = ".attributes"


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


# --- the messages -----------------------------------------------------------

def message(sender, date, subject, to="Friend <friend@example.org>", body="See you."):
    lines = ["From: %s" % sender, "To: %s" % to, "Subject: %s" % subject, "Date: %s" % date,
             "", body, ""]
    return "\r\n".join(lines).encode()


DATE = "Tue, 11 Jan 2000 09:05:00 -0500"
# A To list too long for an extended attribute: it goes to the sidecar.
LONG_TO = ", ".join("Reader %d <reader%d@example.org>" % (i, i) for i in range(200))


def selection(folder, prefix, count):
    """Messages with sidecar values and colliding names, as files."""
    paths = []
    for i in range(count):
        if i % 4 == 0:
            data = message("Same Sender <same@example.org>", DATE, "%s collide %d" % (prefix, i))
        elif i % 4 == 1:
            data = message("Long List <list@example.org>", DATE, "%s long %d" % (prefix, i), LONG_TO)
        else:
            data = message("Sender %s%d <s%d@example.org>" % (prefix, i, i),
                           "Wed, %02d Feb 2001 10:00:00 +0000" % (i % 28 + 1),
                           "%s plain %d" % (prefix, i), body="x" * (i * 97))
        path = os.path.join(folder, "%s%02d.eml" % (prefix, i))
        with open(path, "wb") as out:
            out.write(data)
        paths.append(path)
    return paths


def mbox(folder, count):
    path = os.path.join(folder, "box.mbox")
    with open(path, "wb") as out:
        for i in range(count):
            to = LONG_TO if i % 3 == 1 else "Friend <friend@example.org>"
            text = message("Box Sender <box@example.org>", DATE, "mbox %d" % i, to)
            out.write(b"From box@example.org Tue Jan 11 14:05:00 2000\n")
            out.write(text.replace(b"\r\n", b"\n") + b"\n")
    return path


# --- the file system ----------------------------------------------------------

class Mount:
    def __init__(self, fs, work, failing_flushes=False):
        self.backing = os.path.join(work, "backing")
        self.point = os.path.join(work, "mnt")
        self.log = os.path.join(work, "log")
        os.mkdir(self.backing)
        os.mkdir(self.point)
        env = dict(os.environ, POWER_CUT_FS_FAILING_FLUSHES="1" if failing_flushes else "0")
        self.process = subprocess.Popen([fs, self.backing, self.point, self.log], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        for _ in range(100):
            if os.path.ismount(self.point):
                return
            if self.process.poll() is not None:
                skip("power-cut-fs could not mount: " + self.process.stderr.read().decode().strip())
            time.sleep(0.05)
        self.process.kill()
        skip("power-cut-fs did not mount within 5 s")

    def unmount(self):
        unmount = shutil.which("fusermount3")
        command = [unmount, "-u", self.point] if unmount else ["umount", self.point]
        # A mount can stay busy for a moment after the last program using it
        # ended; past a few seconds, what the helper said is told.
        for attempt in range(50):
            done = subprocess.run(command, stderr=subprocess.PIPE)
            if done.returncode == 0:
                break
            time.sleep(0.1)
        else:
            self.process.kill()
            raise RuntimeError("cannot unmount %s: %s; power-cut-fs said: %s" % (
                self.point, done.stderr.decode().strip(), self.process.stderr.read().decode()))
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise RuntimeError("power-cut-fs did not end within 30 s of the unmount; it said: "
                               + self.process.stderr.read().decode())
        with open(self.log) as log:
            return [line.rstrip("\n").split("\t") for line in log]


# --- the replay -----------------------------------------------------------------

class Disk:
    """The file system as the log builds it, call by call, with what of it
    was flushed."""

    def __init__(self, root):
        self.root = root
        self.children = {root: {}}   # folder inode -> name -> inode
        self.changes = {}            # inode -> changes of its contents or attributes
        self.flushed = {}            # inode -> changes it had when last flushed
        self.flushed_entries = {}    # folder inode -> its entries when last flushed

    def place(self, path):
        folder = self.root
        parts = path.strip("/").split("/")
        for part in parts[:-1]:
            folder = self.children[folder][part]
        return folder, parts[-1]

    def find(self, path):
        """The inode at the path now, or None."""
        inode = self.root
        for part in path.strip("/").split("/"):
            inode = self.children.get(inode, {}).get(part)
            if inode is None:
                return None
        return inode

    def apply(self, op):
        kind = op[0]
        if kind in ("create", "mkdir", "link"):
            inode = int(op[1])
            folder, leaf = self.place(op[2])
            self.children[folder][leaf] = inode
            if kind == "mkdir":
                self.children.setdefault(inode, {})
        elif kind == "rename":
            source, name = self.place(op[1])
            inode = self.children[source].pop(name)
            target, leaf = self.place(op[2])
            self.children[target][leaf] = inode
        elif kind in ("unlink", "rmdir"):
            folder, leaf = self.place(op[1])
            self.children[folder].pop(leaf, None)
        elif kind in ("write", "xattr"):
            inode = int(op[1])
            self.changes[inode] = self.changes.get(inode, 0) + 1
        elif kind == "fsync":
            inode = int(op[1])
            self.flushed[inode] = self.changes.get(inode, 0)
        elif kind == "fsyncdir":
            inode = int(op[1])
            self.flushed_entries[inode] = dict(self.children.get(inode, {}))

    def whole(self, inode, final):
        return self.flushed.get(inode, 0) == final.changes.get(inode, 0)


def replay(ops, visit):
    root = int(ops[0][1])
    disk = Disk(root)
    for index, op in enumerate(ops[1:], start=1):
        disk.apply(op)
        visit(index, disk)
    return disk


def is_message_name(name):
    return not name.startswith(".")


def sidecar_problem(name, inode, disk, final, entries_of):
    """Why the values kept beside the message are not all on the disk."""
    inbox = final.find(INBOX)
    root = final.children[inbox].get(SIDECAR)
    if root is None or final.children[inbox].get(name) != inode:
        return None
    folder = final.children[root].get(name)
    if folder is None:
        return None
    expected = {n: i for n, i in final.children[folder].items()
                if not n.startswith("%tmp-") and n != "%pending"}
    cut_root = entries_of(disk, disk.children[disk.find(INBOX)].get(SIDECAR))
    if cut_root.get(name) != folder:
        return "its sidecar folder is not in place"
    held = entries_of(disk, folder)
    for value, value_inode in expected.items():
        if held.get(value) != value_inode:
            return "its sidecar value %s is not in place" % value
        if not disk.whole(value_inode, final):
            return "its sidecar value %s was not flushed" % value
    return None


def flushed_entries(disk, folder):
    return disk.flushed_entries.get(folder, {}) if folder is not None else {}


def check(ops, converted):
    """Cuts after every call; returns the problems found, and what was cut."""
    final = replay(ops, lambda index, disk: None)
    problems = []
    cuts = [0]

    def whole_at_cut(index, disk):
        cuts[0] += 1
        inbox = disk.find(INBOX)
        if inbox is None:
            return
        for name, inode in disk.children[inbox].items():
            if not is_message_name(name):
                continue
            why = None
            if not disk.whole(inode, final):
                why = "its text or attributes were not flushed"
            else:
                why = sidecar_problem(name, inode, disk, final, flushed_entries)
            if why:
                problems.append("cut after call %d (%s): %s: %s" % (index, " ".join(ops[index]), name, why))

    end = replay(ops, whole_at_cut)
    inbox = end.find(INBOX)
    names = [n for n in end.children.get(inbox, {}) if is_message_name(n)]
    if len(names) != converted:
        problems.append("the inbox holds %d messages, the report counted %d" % (len(names), converted))
    kept = flushed_entries(end, inbox)
    for name in names:
        inode = end.children[inbox][name]
        if kept.get(name) != inode:
            problems.append("after the run: %s was counted, but its name was not flushed" % name)
        elif not end.whole(inode, final):
            problems.append("after the run: %s was counted, but not flushed whole" % name)
        else:
            why = sidecar_problem(name, inode, end, final, flushed_entries)
            if why:
                problems.append("after the run: %s was counted, but %s" % (name, why))
    return problems, cuts[0]


# --- the runs ----------------------------------------------------------------------

def converted_count(err):
    found = re.findall(r"([\d,]+) of [\d,]+ (?:messages )?converted", err)
    return sum(int(n.replace(",", "")) for n in found)


def run_scenario(fs, host, name, commands_of, flags):
    with tempfile.TemporaryDirectory() as work:
        sources = os.path.join(work, "sources")
        os.mkdir(sources)
        mount = Mount(fs, work)
        boot = os.path.join(mount.point, "boot")
        env = dict(os.environ, TZ="UTC")
        try:
            runs = [subprocess.Popen([host, "--boot", boot, "-q", "--no-progress"] + flags + args,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
                    for args in commands_of(sources)]
            errs = [run.communicate(timeout=120)[1].decode() for run in runs]
        finally:
            ops = mount.unmount()
        for run, err in zip(runs, errs):
            if run.returncode != 0:
                return ["%s: a run ended with status %d: %s" % (name, run.returncode, err)], 0, len(ops)
        problems, cuts = check(ops, sum(converted_count(err) for err in errs))
        return problems, cuts, len(ops)


SCENARIOS = [
    ("sidecar values and colliding names", lambda d: [selection(d, "a", 16)]),
    ("an mbox", lambda d: [["--mbox", mbox(d, 9)]]),
    ("runs at once", lambda d: [selection(d, "b", 12), selection(d, "c", 12)]),
]


def failing_disk(fs, host):
    """A disk whose flushes fail: every message is a failure of the report
    that says so, status 3, and none is left under a name."""
    with tempfile.TemporaryDirectory() as work:
        sources = os.path.join(work, "sources")
        os.mkdir(sources)
        paths = selection(sources, "f", 3)
        mount = Mount(fs, work, failing_flushes=True)
        boot = os.path.join(mount.point, "boot")
        try:
            run = subprocess.run([host, "--boot", boot, "-q", "--no-progress"] + paths,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                 env=dict(os.environ, TZ="UTC"), timeout=120)
            inbox = os.path.join(boot, "home", "mail", "in")
            left = sorted(os.listdir(inbox)) if os.path.isdir(inbox) else []
            sidecar = os.path.join(inbox, SIDECAR)
            beside = sorted(os.listdir(sidecar)) if os.path.isdir(sidecar) else []
        finally:
            mount.unmount()
    problems = []
    if run.returncode != 3:
        problems.append("status %d, not 3" % run.returncode)
    said = [line for line in run.stderr.splitlines()
            if line.endswith(": could not be flushed to the disk: input/output error")]
    if len(said) != len(paths):
        problems.append("not every message was said not flushed: " + run.stderr)
    if [name for name in left if not name.startswith(".")] or beside:
        problems.append("left in the inbox: %s, beside: %s" % (left, beside))
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: power_cut_test.py POWER-CUT-FS INBOX-IMPORT")
    fs, host = sys.argv[1], sys.argv[2]
    if not fs or not os.path.exists(fs):
        skip("power-cut-fs was not built: libfuse3-dev (pkg-config fuse3) was not found")
    if not os.path.exists("/dev/fuse"):
        skip("/dev/fuse is missing")
    failed = False
    for name, commands_of in SCENARIOS:
        problems, cuts, calls = run_scenario(fs, host, name, commands_of, [])
        print("%s: %d cuts over %d logged calls, %d problems" % (name, cuts, calls, len(problems)))
        for problem in problems[:10]:
            print("  " + problem)
        failed = failed or bool(problems)
        unflushed, cuts, calls = run_scenario(fs, host, name, commands_of, ["--no-sync"])
        print("%s, --no-sync: %d cuts over %d logged calls, %d problems, as expected, such as" %
              (name, cuts, calls, len(unflushed)))
        for problem in unflushed[:3]:
            print("  " + problem)
        if not unflushed:
            print("  none: the test could not tell an unflushed run from a flushed one")
            failed = True
    problems = failing_disk(fs, host)
    print("a disk whose flushes fail: %s" % ("; ".join(problems) or
                                             "every message said not flushed, status 3, none named"))
    failed = failed or bool(problems)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
