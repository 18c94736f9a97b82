#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""index_prepare.py FOLDER STAGING COMMAND...

Before each run of the first query after new messages came: the messages of
STAGING that are in FOLDER go back to STAGING, COMMAND brings the index of
FOLDER up to date without them (a listing, or `notmuch new`), and they are
moved into FOLDER again, each with its sidecar folder, so that the run
finds exactly them new."""

import os
import subprocess
import sys

SIDECAR = ".attributes"


def move(name, source, target):
    os.rename(os.path.join(source, name), os.path.join(target, name))
    folder = os.path.join(source, SIDECAR, name)
    if os.path.isdir(folder):
        os.makedirs(os.path.join(target, SIDECAR), exist_ok=True)
        os.rename(folder, os.path.join(target, SIDECAR, name))


def main():
    if len(sys.argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    folder, staging, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    names_file = os.path.join(staging, SIDECAR + ".names")
    if os.path.exists(names_file):
        with open(names_file) as listed:
            names = listed.read().split("\0")[:-1]
    else:
        names = sorted(n for n in os.listdir(staging) if not n.startswith("."))
        with open(names_file, "w") as listed:
            listed.write("".join(n + "\0" for n in names))
    for name in names:
        if os.path.exists(os.path.join(folder, name)):
            move(name, folder, staging)
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    for name in names:
        move(name, staging, folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
