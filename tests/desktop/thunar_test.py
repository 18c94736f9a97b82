#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End to end in Thunar under Xvfb: "Import into Inbox" in the "Send To"
menu, which Thunar fills from its sendto folders without any setting of
the user's, chosen by its label from the context menu of a selection of LF
and CR LF messages, an mbox and a file that is no mail.

    thunar_test.py BUILD_DIR [unittest arguments]
"""

import os
import sys
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_bus import main, skip_unless_programs  # noqa: E402

desktop_session.BUILD_DIR = os.path.abspath(sys.argv.pop(1))
warnings.simplefilter("ignore", DeprecationWarning)


class ThunarTest(desktop_session.DesktopSessionCase):
    def test_import_into_inbox_from_send_to(self):
        skip_unless_programs("thunar")
        folder, _ = self.make_selection()
        thunar = self.start(["thunar", folder])
        app = self.app("thunar")
        if app is None:
            self.skipTest("Thunar did not appear on the accessibility bus:\n" + self.log_text())
        window = self.find(app, lambda n: n.getRoleName() == "frame" and n.name.startswith("mail"))
        self.assertIsNotNone(window, self.log_text())
        self.focus_window_of(thunar)
        self.key("ctrl+a")
        self.key("shift+F10")
        send_to = self.find(app, self.role_is("menu", "Send To"))
        self.assertIsNotNone(send_to, "no Send To in the context menu:\n" + self.log_text())
        self.choose_import(send_to, "under Send To")

        self.check_imported_and_notified()


if __name__ == "__main__":
    main()
