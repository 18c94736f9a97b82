#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The installed extension's reader outside the file manager: the library
loaded from the extension's own folder, an answer given at once, and one
that comes later through the main loop when the question cannot wait.

    column_reader_test.py BUILD_DIR [unittest arguments]
"""

import importlib.util
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_bus import TempFolderCase, main  # noqa: E402

BUILD_DIR = os.path.abspath(sys.argv.pop(1))
os.environ["TZ"] = "UTC"


class ColumnReaderTest(TempFolderCase):
    def setUp(self):
        super().setUp()
        prefix = self.path("prefix")
        installed = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.assertEqual(installed.returncode, 0, installed.stderr)
        extension = os.path.join(prefix, "share", "nautilus-python", "extensions", "inbox-import.py")
        module_spec = importlib.util.spec_from_file_location("inbox_import_extension", extension)
        self.extension = importlib.util.module_from_spec(module_spec)
        try:
            module_spec.loader.exec_module(self.extension)
        except (ImportError, ValueError) as error:  # no GNOME Files introspection data
            self.skipTest("the extension cannot load: %s" % error)
        message = self.write("source/ann.eml", "From: Ann <ann@example.org>\r\nSubject: =?UTF-8?Q?Caf=C3=A9?=\r\n"
                             "Date: Mon, 10 Jan 2000 12:34:56 +0000\r\n\r\nHi\r\n")
        run = subprocess.run([os.path.join(prefix, "bin", "inbox-import"), "-q", "--boot", self.path("boot"),
                              message], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        inbox = self.path("boot", "home", "mail", "in")
        [name] = [n for n in os.listdir(inbox) if not n.startswith(".")]
        self.message = os.path.join(inbox, name)
        self.reader = self.extension.ColumnReader()

    def at_once(self, path):
        self.extension.ANSWER_AT_ONCE = 10  # the wait ends with the answer
        return self.reader.read(path, None)

    def later(self, path):
        from gi.repository import GLib
        loop = GLib.MainLoop()
        answers = []

        def done(texts):
            answers.append(texts)
            loop.quit()
        self.extension.ANSWER_AT_ONCE = 0  # no question waits
        answered, _ = self.reader.read(path, done)
        self.assertFalse(answered)
        GLib.timeout_add_seconds(10, loop.quit)
        loop.run()
        self.assertEqual(len(answers), 1, "no answer from the main loop")
        return answers[0]

    def test_an_answer_at_once_and_one_later(self):
        shown = ["Ann <ann@example.org>", "Café", "2000-01-10 12:34", "New"]
        self.assertEqual(self.at_once(self.message), (True, shown))
        self.assertEqual(self.later(self.message), shown)

    def test_no_texts_for_what_is_no_message(self):
        plain = self.write("plain.txt", "From: Ann <ann@example.org>\r\n\r\nnot converted\r\n")
        for path in (plain, self.path("missing")):
            self.assertEqual(self.at_once(path), (True, None), path)
            self.assertIsNone(self.later(path), path)


if __name__ == "__main__":
    main()
