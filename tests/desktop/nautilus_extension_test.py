#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The GNOME Files extension's reading of the mail columns, outside the
file manager: inbox messages made by the host, their attributes read back
from the extended attributes and from the sidecar.

    nautilus_extension_test.py HOST_PROGRAM SOURCE_DIR [unittest arguments]
"""

import importlib.util
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_bus import TempFolderCase, main  # noqa: E402

HOST = os.path.abspath(sys.argv.pop(1))
EXTENSION = os.path.join(os.path.abspath(sys.argv.pop(1)), "integrations", "nautilus", "inbox-import.py")


# The When column shows local time.
os.environ["TZ"] = "UTC"
time.tzset()


def load_extension():
    module_spec = importlib.util.spec_from_file_location("inbox_import_extension", EXTENSION)
    module = importlib.util.module_from_spec(module_spec)
    try:
        module_spec.loader.exec_module(module)
    except (ImportError, ValueError) as error:  # no Nautilus (nor Nemo) introspection data
        raise unittest.SkipTest("the extension cannot load: %s" % error)
    return module


class MailColumnsTest(TempFolderCase):
    @classmethod
    def setUpClass(cls):
        cls.extension = load_extension()

    def convert(self, *texts):
        sources = [self.write("source/%d.eml" % i, text) for i, text in enumerate(texts)]
        run = subprocess.run([HOST, "-q", "--boot", self.path("boot")] + sources,
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        inbox = self.path("boot", "home", "mail", "in")
        return [os.path.join(inbox, name) for name in sorted(os.listdir(inbox)) if not name.startswith(".")]

    def columns(self, path):
        from gi.repository import GLib

        loop = GLib.MainLoop()
        answer = {}

        def done(values):
            answer["values"] = values
            loop.quit()

        self.extension.AttributeReading(path, done).start()
        GLib.timeout_add_seconds(10, loop.quit)
        loop.run()
        self.assertIn("values", answer, "no answer for " + path)
        return answer["values"]

    def test_the_columns_of_a_message(self):
        [message] = self.convert("From: Ann <ann@example.org>\r\nSubject: =?UTF-8?Q?Caf=C3=A9?= at noon\r\n"
                                 "Date: Mon, 10 Jan 2000 12:34:56 +0100\r\n\r\nHi\r\n")
        self.assertEqual(self.columns(message), {
            "inbox_import_from": "Ann <ann@example.org>",
            "inbox_import_subject": "Café at noon",
            "inbox_import_when": "2000-01-10 11:34",  # 12:34 +0100, shown in UTC
            "inbox_import_status": "New",
        })

    def test_a_value_the_sidecar_holds(self):
        sender = "Ann <ann@example.org>, " + ", ".join("list%d@example.org" % i for i in range(400))
        [message] = self.convert("From: %s\r\nSubject: many\r\n\r\nHi\r\n" % sender)
        folder, name = os.path.split(message)
        sidecar = os.path.join(folder, ".attributes", name, "MAIL:from")
        if not os.path.exists(sidecar):
            self.skipTest("this file system held the long value as an extended attribute")
        self.assertEqual(self.columns(message)["inbox_import_from"], sender)

    def test_files_that_are_no_inbox_message_get_no_columns(self):
        plain = self.write("plain.txt", "From: Ann <ann@example.org>\r\n\r\nnot converted\r\n")
        self.assertEqual(self.columns(plain), {})
        self.assertEqual(self.columns(self.path("missing")), {})


if __name__ == "__main__":
    main()
