#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End to end in Nemo under Xvfb, as a Nemo without nemo-python meets it:
Nemo's own action "Import into Inbox", chosen by its label from the
context menu of a selection of LF and CR LF messages, an mbox and a file
that is no mail, runs inbox-import on the selection's paths. (With
nemo-python, the action steps aside for the extension: mail_columns_test.py
chooses the item there and finds it once.)

    nemo_test.py BUILD_DIR [unittest arguments]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_bus import main, skip_unless_programs  # noqa: E402

desktop_session.BUILD_DIR = os.path.abspath(sys.argv.pop(1))

ACTION = os.path.join("share", "nemo", "actions", "inbox-import.nemo_action")


class NemoActionTest(desktop_session.DesktopSessionCase):
    def as_without_nemo_python(self):
        """The installed action as it stands on a machine without
        nemo-python: its loader, which hides the action, named where no
        file is."""
        action = os.path.join(self.prefix, ACTION)
        with open(action) as f:
            lines = f.read().splitlines()
        dependencies = [line for line in lines if line.startswith("Dependencies=")]
        self.assertEqual(len(dependencies), 1, lines)
        self.assertIn(";!/", dependencies[0])
        absent = self.path("no-nemo-python", "libnemo-python.so")
        lines[lines.index(dependencies[0])] = "Dependencies=inbox-import;!%s;" % absent
        with open(action, "w") as f:
            f.write("\n".join(lines) + "\n")

    def test_import_into_inbox_from_the_context_menu(self):
        skip_unless_programs("nemo")
        self.as_without_nemo_python()
        folder, names = self.make_selection()
        path, recorded = self.recording_inbox_import()
        nemo = self.start(["nemo", "--no-desktop", folder], PATH=path)
        app = self.app("nemo")
        if app is None:
            self.skipTest("Nemo did not appear on the accessibility bus:\n" + self.log_text())
        self.open_nemo_menu_on_all(nemo, app, names)
        self.choose_import(app, once=True)

        self.check_imported_and_notified()
        with open(recorded) as f:
            arguments = f.read().splitlines()
        self.assertEqual(arguments[:2], ["--desktop", "--"])
        self.assertEqual(sorted(arguments[2:]), [os.path.join(folder, name) for name in names])
        self.run_in_session(["nemo", "-q"])


if __name__ == "__main__":
    main()
