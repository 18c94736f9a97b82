#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End to end in pcmanfm under Xvfb: the FileManager-Actions entry's
"Import into Inbox", chosen by its label from the context menu of a
selection of LF and CR LF messages, an mbox and a file that is no mail.

    pcmanfm_test.py BUILD_DIR [unittest arguments]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_bus import main, skip_unless_programs  # noqa: E402

desktop_session.BUILD_DIR = os.path.abspath(sys.argv.pop(1))


class PcmanfmTest(desktop_session.DesktopSessionCase):
    def test_import_into_inbox_from_the_context_menu(self):
        skip_unless_programs("pcmanfm")
        folder, _ = self.make_selection()
        # pcmanfm is a GTK 2 program: the accessibility bridge is a module.
        pcmanfm = self.start(["pcmanfm", folder], GTK_MODULES="gail:atk-bridge")
        app = self.app("pcmanfm")
        if app is None:
            self.skipTest("pcmanfm did not appear on the accessibility bus:\n" + self.log_text())
        self.assertIsNotNone(self.find(app, self.role_is("frame", "mail")), self.log_text())
        self.focus_window_of(pcmanfm)
        self.key("ctrl+a")
        self.key("shift+F10")
        self.choose_import(app)

        self.check_imported_and_notified()


if __name__ == "__main__":
    main()
