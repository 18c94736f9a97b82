#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End to end in Caja under Xvfb: the FileManager-Actions entry's "Import
into Inbox", which caja-actions shows under "Caja-Actions actions", chosen
by its label from the context menu of a selection of LF and CR LF
messages, an mbox and a file that is no mail.

    caja_test.py BUILD_DIR [unittest arguments]
"""

import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_bus import main, skip_unless_programs  # noqa: E402

desktop_session.BUILD_DIR = os.path.abspath(sys.argv.pop(1))

# caja-actions' extension, without which Caja shows no FileManager-Actions entry.
CAJA_ACTIONS = "/usr/lib/*/caja/extensions-2.0/libcaja-actions-menu.so"


class CajaTest(desktop_session.DesktopSessionCase):
    def test_import_into_inbox_from_the_context_menu(self):
        skip_unless_programs("caja")
        if not glob.glob(CAJA_ACTIONS):
            self.skipTest("caja-actions is not installed: Caja shows no FileManager-Actions entry")
        folder, _ = self.make_selection()
        self.start(["caja", "--no-desktop", folder])
        app = self.app("caja")
        if app is None:
            self.skipTest("Caja did not appear on the accessibility bus:\n" + self.log_text())
        self.assertIsNotNone(self.find(app, self.role_is("frame", "mail")), self.log_text())
        # Through AT-SPI rather than keys: with no window manager, the view
        # does not always have the keyboard when the keys come.
        view = self.find(app, self.role_is("layered pane", "Icon View"))
        self.assertIsNotNone(view, self.log_text())
        self.assertIsNotNone(self.find(view, self.role_is("icon", "lunch.eml")), self.log_text())
        view.querySelection().selectAll()
        self.assertTrue(desktop_session.wait_until(lambda: view.querySelection().nSelectedChildren == 4, 10))
        action = view.queryAction()
        action.doAction([action.getName(i) for i in range(action.nActions)].index("menu"))
        actions = self.find(app, self.role_is("menu", "Caja-Actions actions"))
        self.assertIsNotNone(actions, "no Caja-Actions actions in the context menu:\n" + self.log_text())
        self.choose_import(actions, "under Caja-Actions actions")

        self.check_imported_and_notified()


if __name__ == "__main__":
    main()
