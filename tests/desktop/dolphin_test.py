#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End to end in Dolphin under Xvfb: the service menu's "Import into
Inbox", chosen by its label from the context menu of a selection of LF and
CR LF messages, an mbox and a file that is no mail.

    dolphin_test.py BUILD_DIR [unittest arguments]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_bus import main, skip_unless_programs  # noqa: E402

desktop_session.BUILD_DIR = os.path.abspath(sys.argv.pop(1))


class DolphinTest(desktop_session.DesktopSessionCase):
    def test_import_into_inbox_from_the_context_menu(self):
        skip_unless_programs("dolphin")
        folder, _ = self.make_selection()
        # Qt's context menu is no child of the window on the accessibility
        # bus: it is only seen in the event that shows it.
        popups = []

        def showing(event):
            if event.detail1 and event.source.getRoleName() == "popup menu":
                popups.append(event.source)
        self.atspi.Registry.registerEventListener(showing, "object:state-changed:showing")
        self.addCleanup(self.atspi.Registry.deregisterEventListener, showing, "object:state-changed:showing")
        # Qt speaks to AT-SPI only when told to, outside a desktop that asks.
        dolphin = self.start(["dolphin", "--new-window", folder], QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        app = self.app("dolphin", timeout=40)
        if app is None:
            self.skipTest("Dolphin did not appear on the accessibility bus:\n" + self.log_text())
        # Ctrl+A before the files are there selects nothing.
        self.assertIsNotNone(self.find(app, self.role_is("table cell", "lunch.eml"), timeout=30),
                             self.log_text())
        self.focus_window_of(dolphin)
        self.key("ctrl+a")
        self.key("Menu")
        self.assertTrue(desktop_session.wait_until(lambda: popups, 10), "no context menu:\n" + self.log_text())
        self.choose_import(popups[-1])

        self.check_imported_and_notified()


if __name__ == "__main__":
    main()
