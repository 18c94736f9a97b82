#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End to end in GNOME Files (Nautilus 43) under Xvfb: the extension's
"Import into Inbox", chosen by its label from the context menu of a
selection of LF and CR LF messages, an mbox and a file that is no mail;
then the inbox in list view with the extension's From column, read through
AT-SPI.

    nautilus_test.py BUILD_DIR [unittest arguments]
"""

import os
import sys
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_bus import main, skip_unless_programs  # noqa: E402

desktop_session.BUILD_DIR = os.path.abspath(sys.argv.pop(1))
warnings.simplefilter("ignore", DeprecationWarning)

APP = "org.gnome.Nautilus"


text_of = desktop_session.text_of


class NautilusTest(desktop_session.DesktopSessionCase):
    def setUp(self):
        super().setUp()
        skip_unless_programs("nautilus", "gsettings")

    def gsettings(self, *arguments):
        run = self.run_in_session(["gsettings", "set"] + list(arguments))
        self.assertEqual(run.returncode, 0, run.stderr)

    def start_nautilus(self, folder):
        self.start(["nautilus", "--new-window", folder])
        app = self.app(APP)
        if app is None:
            self.skipTest("GNOME Files did not appear on the accessibility bus:\n" + self.log_text())
        return app

    def quit_nautilus(self):
        self.run_in_session(["nautilus", "-q"])
        desktop_session.wait_until(lambda: self.app(APP, timeout=0) is None, 10)

    def select_all_files(self, app, names):
        grid = self.find(app, lambda n: n.getRoleName() == "table" and n.childCount >= len(names))
        self.assertIsNotNone(grid, "no grid of files:\n" + self.log_text())
        # The folder holds the selection's files and nothing else.
        self.assertEqual(grid.childCount, len(names))
        selection = grid.querySelection()
        for i in range(grid.childCount):
            selection.selectChild(i)
        self.assertEqual(selection.nSelectedChildren, len(names))

    def open_context_menu(self, app):
        view = self.find(app, lambda n: n.name == "Content View")
        self.assertIsNotNone(view, "no content view")

        # The view offers its menu once the selection has reached it.
        def popup_action():
            action = view.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            return (action, names.index("view.popup-menu")) if "view.popup-menu" in names else None
        found = desktop_session.wait_until(popup_action, 15, step=0.3)
        self.assertIsNotNone(found, "the view offers no view.popup-menu")
        action, index = found
        action.doAction(index)

    def labels(self, root):
        """The texts of the labels under root, depth first."""
        return desktop_session.texts_under(root, ("label",))

    def test_import_into_inbox_then_the_from_column(self):
        self.install_again_in_home()
        folder, names = self.make_selection()
        self.gsettings("org.gnome.nautilus.list-view", "default-visible-columns",
                       "['name', 'size', 'InboxImport::from']")
        app = self.start_nautilus(folder)
        self.select_all_files(app, names)
        self.open_context_menu(app)
        self.choose_import(app, once=True)

        self.check_imported_and_notified()

        # The inbox in a new window, in list view with the extension's
        # column shown.
        self.gsettings("org.gnome.nautilus.preferences", "default-folder-viewer", "list-view")
        self.run_in_session(["nautilus", "--new-window", self.inbox])
        table = self.find(app, self.role_is("tree table"))
        self.assertIsNotNone(table, "no list view:\n" + self.log_text())
        titles = self.find(table, lambda n: text_of(n) == "From" or n.name == "From")
        self.assertIsNotNone(titles, "no From column")
        self.assertEqual(self.labels(table.getChildAtIndex(0)).count("From"), 1, "the From column twice")
        # Every sender, that of the converted LF message too, read off the
        # labels of the rows as the window shows them.
        senders = {"Ann Example <ann@example.org>", "Bob Example <bob@example.org>",
                   "Carol <carol@example.org>", "Dave <dave@example.org>"}
        shown = desktop_session.wait_until(lambda: senders <= set(self.labels(table)), 20, step=0.5)
        self.assertTrue(shown, "senders not shown; the list view's labels: %r\n%s" % (self.labels(table), self.log_text()))
        print("The list view's labels:", self.labels(table), file=sys.stderr)
        self.assertNotIn("Traceback", self.log_text())
        self.quit_nautilus()


if __name__ == "__main__":
    main()
