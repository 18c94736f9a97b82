# SPDX-License-Identifier: MIT
"""The benchmark's corpora, written by make-corpus into the work folder.

Every corpus comes from fixed seeds, so every run sees the same bytes, and
is read once after it is written: the page cache cannot be dropped without
disturbing the machine, so every timed run finds it in memory alike.
"""

import os
import shutil
import subprocess


def read_all(paths):
    """Reads the files once; returns their total size in bytes."""
    total = 0
    for path in paths:
        with open(path, "rb") as f:
            while chunk := f.read(1 << 20):
                total += len(chunk)
    return total


def regular_files(folder):
    """The regular files directly in the folder, in byte order of their names."""
    names = sorted(entry.name for entry in os.scandir(folder) if entry.is_file())
    return [os.path.join(folder, name) for name in names]


class Corpora:
    def __init__(self, make_corpus, work):
        self.make_corpus = make_corpus
        self.work = work

    def path(self, name):
        return os.path.join(self.work, name)

    def _make(self, kind, target, number):
        subprocess.run([self.make_corpus, kind, target, str(number)], check=True,
                       stdout=subprocess.PIPE, text=True)

    def _folder_of(self, kind, name, count):
        folder = self.path(name)
        os.mkdir(folder)
        self._make(kind, folder, count)
        paths = regular_files(folder)
        read_all(paths)
        return paths

    def messages(self, name, count):
        """Realistic messages of 1 to 50 KiB, CR LF: their paths in order."""
        return self._folder_of("messages", name, count)

    def same_name(self, name, count):
        """Messages from one sender at one date, all wanting one inbox name."""
        return self._folder_of("same-name", name, count)

    def mbox_messages(self, name, count):
        """The first `count` messages of mbox(), as separate CR LF files."""
        return self._folder_of("mbox-messages", name, count)

    def mbox(self, name, count):
        """The first `count` realistic messages as one mbox, LF line ends."""
        path = self.path(name)
        self._make("mbox", path, count)
        read_all([path])
        return path

    def large(self, name, size):
        """One message of `size` bytes on each loading path: [(loading, path)]."""
        folder = self.path(name)
        os.makedirs(folder, exist_ok=True)
        done = subprocess.run([self.make_corpus, "large", folder, str(size)], check=True,
                              stdout=subprocess.PIPE, text=True)
        paths = [tuple(line.split("\t")) for line in done.stdout.splitlines()]
        read_all(path for _, path in paths)
        return paths

    def list_file(self, name, paths):
        """A list of the paths, one a line, for --files-from."""
        path = self.path(name)
        with open(path, "w") as listing:
            listing.writelines(p + "\n" for p in paths)
        return path

    def remove(self, name):
        target = self.path(name)
        if os.path.isdir(target):
            shutil.rmtree(target)
        elif os.path.exists(target):
            os.remove(target)
