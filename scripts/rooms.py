#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The rooms of the source tree and the includes between them.

    scripts/rooms.py graph      the include graph between rooms, one arrow a line
    scripts/rooms.py check      fails (status 1) when an include runs the wrong way
    scripts/rooms.py selftest   shows that the check catches a wrong include
    scripts/rooms.py qualify [FILE...]
                                rewrites bare includes ("Node.h") as qualified
                                ones ("platform/Node.h"); every source without FILEs

A room is a folder of the tree; each may include only the rooms listed as
below it in ROOMS. An include names its room: "platform/Node.h" is the
fixed API (platform/include/platform/), every other header is named by its
path from the top of the tree ("host/selection/InputFile.h"). The check
reads the sources, not a build, so it needs nothing but Python.
"""
import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Each room, by the folder it holds, and the rooms it may include besides
# itself. The fixed API lies below everything: the add-on sees it and the
# text helpers of common/, nothing else of the platform.
ROOMS = {
    "common": [],
    "platform/include": [],
    "platform/linux": ["platform/include"],
    "platform/src": ["platform/include", "platform/linux", "common"],
    "add-on": ["platform/include", "common"],
    "fuzz": ["add-on", "platform/include", "platform/linux", "common"],
    "tools": ["platform/include", "platform/linux", "common"],
    "index": ["platform/include", "platform/linux", "common"],
    "list": ["index", "platform/include", "platform/linux", "common"],
    # The host's parts: the report at the bottom, what becomes an item
    # above it, the desktop's output and the messages known already above
    # both, the run over them all.
    "host/report": ["platform/include", "platform/linux", "common"],
    "host/selection": ["host/report", "platform/include", "platform/linux", "common"],
    "host/desktop": ["host/selection", "host/report", "platform/include", "platform/linux",
                     "common"],
    "host/known": ["host/selection", "host/report", "index", "platform/include",
                   "platform/linux", "common"],
    "host": ["host/known", "host/desktop", "host/selection", "host/report", "list", "index",
             "platform/include", "platform/linux", "common"],
    "integrations": ["list", "index", "platform/include", "platform/linux", "common"],
    "benchmarks": ["platform/include", "platform/linux", "common"],
    "tests": None,  # the tests may reach every room, the platform's seam too
}
SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^(\s*#\s*include\s+)"([^"]+)"', re.M)


def room_of(path):
    """The room of a file given by its path from the top, or None."""
    names = sorted(ROOMS, key=len, reverse=True)
    for room in names:
        if path == room or path.startswith(room + "/"):
            return room
    return None


def sources():
    """Every source file of the rooms, each once, by its path from the top."""
    return sorted(set(walk_rooms()))


def walk_rooms():
    """Every source of the tree, rooms or not: one in no room is a fault."""
    for folder in sorted(os.listdir(TOP)):
        if folder.startswith((".", "build", "obj-")) or folder == "debian":
            continue
        for root, dirs, files in os.walk(os.path.join(TOP, folder)):
            dirs[:] = sorted(d for d in dirs if d != "data")
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(root, name), TOP)


def header_index(paths):
    """Each header's bare name, mapped to its path from the top."""
    index = {}
    for path in paths:
        if path.endswith(".h"):
            index.setdefault(os.path.basename(path), []).append(path)
    return index


def qualified_name(header):
    """How an include names `header` (a path from the top)."""
    api = "platform/include/"
    return header[len(api):] if header.startswith(api) else header


def resolve(includer, name, index, known):
    """The header (path from the top) that `#include "name"` in `includer`
    reads, or None for one outside the tree."""
    beside = os.path.normpath(os.path.join(os.path.dirname(includer), name))
    for candidate in (beside, name, "platform/include/" + name):
        if candidate in known:
            return candidate
    found = index.get(os.path.basename(name), [])
    return found[0] if len(found) == 1 and "/" not in name else None


def includes(paths):
    """(includer, header) for every include of the tree's own headers."""
    known = set(paths)
    index = header_index(paths)
    for path in paths:
        with open(os.path.join(TOP, path), encoding="utf-8") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            header = resolve(path, match.group(2), index, known)
            if header:
                yield path, header, match.group(2)


def graph():
    arrows = {}
    for path, header, _ in includes(list(sources())):
        a, b = room_of(path), room_of(header)
        if a != b:
            arrows[(a, b)] = arrows.get((a, b), 0) + 1
    for (a, b), count in sorted(arrows.items()):
        allowed = below(a)
        upward = allowed is not None and b not in allowed
        print(f"{a:18} -> {b:18} {count:4} includes" + ("   (upward)" if upward else ""))
    return 0


def below(room):
    allowed = ROOMS[room]
    return None if allowed is None else set(allowed)


def check():
    wrong = []
    paths = list(sources())
    for path in paths:
        if room_of(path) is None:
            wrong.append(f"{path}: in no room (add its folder to ROOMS in {sys.argv[0]})")
    for path, header, name in includes(paths):
        a, b = room_of(path), room_of(header)
        if a is None or b is None:
            continue
        allowed = below(a)
        if a != b and allowed is not None and b not in allowed:
            wrong.append(f"{path}: includes {name} ({b}), which {a} may not reach")
        if name != qualified_name(header):
            wrong.append(f'{path}: includes "{name}", not "{qualified_name(header)}"')
    for line in wrong:
        print(line, file=sys.stderr)
    if wrong:
        print(f"rooms: {len(wrong)} include(s) out of place", file=sys.stderr)
    return 1 if wrong else 0


def sort_include_runs(text):
    """Each run of adjacent quoted includes in the order of its names."""
    lines, run, out = text.split("\n"), [], []
    for line in lines + [None]:
        if line is not None and re.match(r'\s*#\s*include\s+"', line):
            run.append(line)
            continue
        out.extend(sorted(run, key=lambda l: l.split('"')[1]))
        run = []
        if line is not None:
            out.append(line)
    return "\n".join(out)


def qualify(files):
    paths = list(sources())
    known, index = set(paths), header_index(paths)
    for path in files or paths:
        path = os.path.relpath(os.path.abspath(path), TOP)
        full = os.path.join(TOP, path)
        with open(full, encoding="utf-8") as f:
            text = f.read()

        def rename(match):
            header = resolve(path, match.group(2), index, known)
            if not header:
                return match.group(0)
            return f'{match.group(1)}"{qualified_name(header)}"'

        new = sort_include_runs(INCLUDE.sub(rename, text))
        if new != text:
            with open(full, "w", encoding="utf-8") as f:
                f.write(new)
    return 0


# Small trees and what the check must answer for each.
SELFTEST_CASES = [
    ("every include in place", {
        "common/Text.h": "",
        "platform/include/platform/String.h": "",
        "list/Listing.cpp": '#include "platform/String.h"\n#include "common/Text.h"\n',
    }, 0),
    ("the lowest room reaching a higher one", {
        "common/Text.h": '#include "list/Listing.h"\n',
        "list/Listing.h": "",
    }, 1),
    ("the fixed API reaching the Linux hooks", {
        "platform/include/platform/Node.h": '#include "platform/linux/Hook.h"\n',
        "platform/linux/Hook.h": "",
    }, 1),
    ("the add-on reaching the Linux hooks", {
        "add-on/Loading.cpp": '#include "platform/linux/Hook.h"\n',
        "platform/linux/Hook.h": "",
    }, 1),
    ("the host's report reaching the run above it", {
        "host/report/Console.cpp": '#include "host/HostRun.h"\n',
        "host/HostRun.h": "",
    }, 1),
    ("a source in no room", {
        "attic/Old.cpp": "",
    }, 1),
    ("a bare include", {
        "platform/include/platform/String.h": "",
        "list/Listing.cpp": '#include "String.h"\n',
    }, 1),
]


def selftest():
    """The check run over each small tree above, made in a fresh folder."""
    global TOP
    import shutil
    import tempfile
    failed = 0
    for name, files, expected in SELFTEST_CASES:
        saved, TOP = TOP, tempfile.mkdtemp(prefix="rooms-")
        try:
            for path, text in files.items():
                os.makedirs(os.path.join(TOP, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(TOP, path), "w", encoding="utf-8") as f:
                    f.write(text)
            with open(os.devnull, "w") as quiet:
                saved_stderr, sys.stderr = sys.stderr, quiet
                try:
                    answer = check()
                finally:
                    sys.stderr = saved_stderr
        finally:
            shutil.rmtree(TOP)
            TOP = saved
        if answer != expected:
            print(f"rooms: {name}: the check answered {answer}, not {expected}", file=sys.stderr)
            failed = 1
    return failed


def main(argv):
    commands = {"graph": lambda: graph(), "check": lambda: check(),
                "selftest": lambda: selftest(),
                "qualify": lambda: qualify(argv[2:])}
    if len(argv) < 2 or argv[1] not in commands:
        print(__doc__, file=sys.stderr)
        return 2
    return commands[argv[1]]()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
