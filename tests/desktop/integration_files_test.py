#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The integration files that no validator of their own is at hand for,
loaded as their file managers load them: GLib's key-file parser (Dolphin's
KConfig reads the same format), with the groups and keys each format needs;
and the extension of GNOME Files and Nemo compiled.

    integration_files_test.py SOURCE_DIR [unittest arguments]
"""

import os
import py_compile
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_bus import main  # noqa: E402

import gi  # noqa: E402

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

INTEGRATIONS = os.path.join(os.path.abspath(sys.argv.pop(1)), "integrations")


def key_file(name):
    keys = GLib.KeyFile()
    keys.load_from_file(os.path.join(INTEGRATIONS, name), GLib.KeyFileFlags.NONE)
    return keys


class IntegrationFilesTest(unittest.TestCase):
    def test_dolphin_service_menu(self):
        keys = key_file("dolphin/inbox-import.desktop")
        self.assertEqual(keys.get_string("Desktop Entry", "Type"), "Service")
        self.assertIn("KonqPopupMenu/Plugin", keys.get_string_list("Desktop Entry", "X-KDE-ServiceTypes"))
        self.assertEqual(keys.get_string_list("Desktop Entry", "MimeType"),
                         ["application/octet-stream", "inode/directory"])
        for action in keys.get_string_list("Desktop Entry", "Actions"):
            group = "Desktop Action " + action
            self.assertEqual(keys.get_string(group, "Name"), "Import into Inbox")
            self.assertTrue(keys.get_string(group, "Exec").startswith("inbox-import --desktop "))

    def test_file_manager_actions_entry(self):
        keys = key_file("file-manager-actions/inbox-import.desktop")
        self.assertEqual(keys.get_string("Desktop Entry", "Type"), "Action")
        self.assertEqual(keys.get_string("Desktop Entry", "Name"), "Import into Inbox")
        profiles = keys.get_string_list("Desktop Entry", "Profiles")
        self.assertTrue(profiles)
        for profile in profiles:
            group = "X-Action-Profile " + profile
            self.assertEqual(keys.get_string_list(group, "MimeTypes"), ["all/all"])
            self.assertTrue(keys.get_string(group, "Exec").endswith(" %F"))

    def test_nemo_action(self):
        keys = key_file("nemo/inbox-import.nemo_action.in")
        group = "Nemo Action"
        self.assertEqual(keys.get_string(group, "Name"), "Import into Inbox")
        self.assertEqual(keys.get_string(group, "Exec"), "inbox-import --desktop -- %F")
        self.assertEqual(keys.get_string(group, "Selection"), "notnone")
        self.assertEqual(keys.get_string_list(group, "Extensions"), ["any"])
        # Shown only with inbox-import on the PATH, and never beside the
        # extension's item.
        self.assertEqual(keys.get_string_list(group, "Dependencies"),
                         ["inbox-import", "!@NEMO_PYTHON_LOADER@"])

    def test_the_extension_compiles(self):
        with tempfile.TemporaryDirectory() as folder:
            py_compile.compile(os.path.join(INTEGRATIONS, "nautilus", "inbox-import.py.in"),
                               cfile=os.path.join(folder, "extension.pyc"), doraise=True)


if __name__ == "__main__":
    main()
