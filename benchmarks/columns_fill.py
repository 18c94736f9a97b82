#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How long GNOME Files takes to fill the From column of a large inbox:
N messages made by the host, GNOME Files started under Xvfb in list view
with the From column, and the time until the first row shows its
sender, and until every row on screen does (the file manager reads the
files in the folder's order, not in the order of the rows, so the last of
the rows on screen comes near the end of the folder).

    columns_fill.py BUILD_DIR [--messages N] [--extension FILE]

--extension puts another copy of the extension in place of the one the
build installs, to compare two versions. The copy that runs gets a few
lines appended that time, inside the file manager, the span from the first
file it is asked about to the answer for the last message (the fill time
proper, without the start of the window). Prints the figures; asserts
nothing.
"""

import argparse
import os
import subprocess
import sys
import time
import unittest
import warnings

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "desktop")
sys.path.insert(0, TESTS)
import desktop_session  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)
ARGUMENTS = None

# Appended to the extension that runs: the time from its first question to
# its N-th answer for a file, written to the file INBOX_FILL_TIMES names.
TIMING = """
import time as fill_time
fill_state = {"first": None, "answers": 0}
fill_update = InboxColumns.update_file_info_full
fill_complete = FileManager.info_provider_update_complete_invoke


def fill_answered():
    fill_state["answers"] += 1
    if fill_state["answers"] == int(os.environ["INBOX_FILL_COUNT"]):
        with open(os.environ["INBOX_FILL_TIMES"], "w") as out:
            out.write("%.3f" % (fill_time.monotonic() - fill_state["first"]))


def fill_timed_update(self, provider, handle, closure, file_info):
    if fill_state["first"] is None:
        fill_state["first"] = fill_time.monotonic()
    result = fill_update(self, provider, handle, closure, file_info)
    # An answer given at once, for a file.
    if result == FileManager.OperationResult.COMPLETE and not file_info.is_directory():
        fill_answered()
    return result


def fill_timed_complete(closure, provider, handle, result):
    fill_complete(closure, provider, handle, result)
    fill_answered()


InboxColumns.update_file_info_full = fill_timed_update
FileManager.info_provider_update_complete_invoke = fill_timed_complete
"""


def sender(i):
    return "Sender %05d <s%05d@example.org>" % (i, i)


class ColumnsFill(desktop_session.DesktopSessionCase):
    def make_inbox(self, count):
        sources = self.path("sources")
        os.mkdir(sources)
        for i in range(1, count + 1):
            with open(os.path.join(sources, "%05d.eml" % i), "w") as f:
                f.write("From: %s\r\nSubject: note %d\r\nDate: Mon, 10 Jan 2000 12:%02d:%02d +0000\r\n\r\nHi\r\n"
                        % (sender(i), i, (i // 60) % 60, i % 60))
        listed = "\0".join(os.path.join(sources, name) for name in sorted(os.listdir(sources))) + "\0"
        boot = self.path("boot")
        run = subprocess.run([os.path.join(self.prefix, "bin", "inbox-import"), "-q", "--boot", boot,
                              "--files-from", "-", "-0"], input=listed.encode(), env=self.env,
                             capture_output=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        return os.path.join(boot, "home", "mail", "in")

    def labels(self, root):
        texts = []

        def collect(node, depth):
            try:
                if node.getRoleName() == "label":
                    text = node.queryText()
                    texts.append(text.getText(0, text.characterCount))
                for i in range(node.childCount if depth < 30 else 0):
                    collect(node.getChildAtIndex(i), depth + 1)
            except Exception:
                pass
        collect(root, 0)
        return texts

    def every_row_filled(self, table):
        """The number of rows on screen when each shows its sender, else 0."""
        texts = self.labels(table)
        rows = [t for t in texts if t.startswith("Sender ") and " _" in t]
        filled = [t.split(" _")[0] for t in rows if sender(int(t.split()[1])) in texts]
        return len(rows) if rows and len(filled) == len(rows) else 0

    def test_fill(self):
        count = ARGUMENTS.messages
        installed = os.path.join(self.prefix, "share", "nautilus-python", "extensions", "inbox-import.py")
        with open(ARGUMENTS.extension or installed) as f:
            extension = f.read()
        os.unlink(installed)
        with open(installed, "w") as f:
            f.write(extension + TIMING)
        times = self.path("fill-times")
        self.env["INBOX_FILL_TIMES"] = times
        self.env["INBOX_FILL_COUNT"] = str(count)
        inbox = self.make_inbox(count)
        print("%d messages made" % count, flush=True)
        for arguments in (["org.gnome.nautilus.preferences", "default-folder-viewer", "list-view"],
                          ["org.gnome.nautilus.list-view", "default-visible-columns",
                           "['name', 'InboxImport::from']"]):
            self.assertEqual(self.run_in_session(["gsettings", "set"] + arguments).returncode, 0)
        started = time.monotonic()
        self.start(["nautilus", "--new-window", inbox])
        app = self.app("org.gnome.Nautilus", timeout=60)
        self.assertIsNotNone(app, self.log_text())
        table = self.find(app, self.role_is("tree table"), timeout=60)
        self.assertIsNotNone(table)
        print("the list view is there after %.2f s" % (time.monotonic() - started), flush=True)
        first = desktop_session.wait_until(lambda: sender(1) in self.labels(table), 300, step=0.05)
        self.assertTrue(first, "no sender shown")
        first_shown = time.monotonic() - started
        # Every row on screen: the file manager reads the files in the
        # folder's order, not the rows', so the last of them comes near the
        # end of the whole folder.
        every = desktop_session.wait_until(lambda: self.every_row_filled(table), 600, step=0.05)
        every_shown = time.monotonic() - started
        self.assertTrue(every, "rows without a sender: %r" % self.labels(table))
        filled = desktop_session.wait_until(lambda: os.path.exists(times), 600, step=0.05)
        self.assertTrue(filled, "the extension did not answer for every message:\n" + self.log_text())
        with open(times) as f:
            fill = float(f.read())
        print("%d messages: the first row's From %.2f s after the start, every row's on screen (%d) after "
              "%.2f s; every message answered %.2f s after the first question (%s)"
              % (count, first_shown, every, every_shown, fill, ARGUMENTS.extension or "the build's extension"),
              flush=True)
        self.run_in_session(["nautilus", "-q"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--messages", type=int, default=10000)
    parser.add_argument("--extension")
    ARGUMENTS = parser.parse_args()
    desktop_session.BUILD_DIR = os.path.abspath(ARGUMENTS.build)
    if ARGUMENTS.extension:
        ARGUMENTS.extension = os.path.abspath(ARGUMENTS.extension)
    result = unittest.TextTestRunner(verbosity=1).run(unittest.defaultTestLoader.loadTestsFromTestCase(ColumnsFill))
    sys.exit(0 if result.wasSuccessful() else 1)
