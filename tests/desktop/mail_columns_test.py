#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The mail columns in GNOME Files and in Nemo (with GNOME Files' bindings
installed too), under Xvfb, over an inbox whose sidecars are hostile: a
value that is a link to /dev/zero, values that are pipes, a value planted
where no sidecar folder of the file's own was. The folder lists at once,
the columns show the stored values of the good messages and nothing of the
planted ones, and the window still answers. In Nemo, with the extension
installed twice, "Import into Inbox" comes once and imports the selection.

    mail_columns_test.py BUILD_DIR GnomeFilesColumnsTest|NemoColumnsTest

One file manager a run: the test's accessibility connection belongs to the
session it was made in.
"""

import os
import subprocess
import sys
import time
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_bus import main, skip_unless_programs  # noqa: E402

desktop_session.BUILD_DIR = os.path.abspath(sys.argv.pop(1))
warnings.simplefilter("ignore", DeprecationWarning)

GOOD = {
    "ann.eml": "From: Ann Example <ann@example.org>\r\nSubject: =?UTF-8?Q?Caf=C3=A9?= at noon\r\n"
               "Date: Mon, 10 Jan 2000 12:34:56 +0100\r\n\r\nHi\r\n",
    "bob.eml": "From: Bob Example <bob@example.org>\r\nSubject: Minutes\r\n\r\nNo date.\r\n",
}
# What the columns show of them and of the hostile ones, as inbox-list
# shows it (the Date's instant in the local zone, TZ=UTC; "-" for none), and what
# they must never show.
SHOWN = {"Ann Example <ann@example.org>", "Café at noon", "2000-01-10 11:34",
         "Bob Example <bob@example.org>", "Minutes", "-", "New", "kept", "2000-01-11 09:05"}
PLANTED = "Planted: your account is locked"
NEVER_SHOWN = (PLANTED, "1970-01-01")
# Messages whose From the sidecar holds, made hostile afterwards.
LONG_FROM = "From: " + ", ".join("list%d@example.org" % i for i in range(400))
# The first becomes a link to /dev/zero, the others pipes.
HOSTILE = ["hostile%d.eml" % i for i in range(13)]


def _(text):
    return text  # the column titles, untranslated: LANG=C.UTF-8


class MailColumnsCase(desktop_session.DesktopSessionCase):
    def make_hostile_inbox(self):
        sources = []
        for name, text in GOOD.items():
            sources.append(self.write("sources/" + name, text))
        for name in HOSTILE:
            sources.append(self.write("sources/" + name, LONG_FROM + "\r\nSubject: kept\r\n"
                                      "Date: Tue, 11 Jan 2000 09:05:00 +0000\r\n\r\nHi\r\n"))
        boot = self.path("boot")
        run = subprocess.run([os.path.join(self.prefix, "bin", "inbox-import"), "-q", "--boot", boot] + sources,
                             env=self.env, capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        inbox = os.path.join(boot, "home", "mail", "in")
        sidecars = os.path.join(inbox, ".attributes")
        # The long values went to the sidecar (else this file system holds
        # them as extended attributes, and there is nothing to make hostile).
        values = sorted(os.path.join(sidecars, name, "MAIL:from") for name in os.listdir(sidecars)
                        if os.path.exists(os.path.join(sidecars, name, "MAIL:from")))
        if len(values) != len(HOSTILE):
            self.skipTest("this file system held the long values as extended attributes")
        for i, value in enumerate(values):
            os.unlink(value)
            if i == 0:
                os.symlink("/dev/zero", value)
            else:
                os.mkfifo(value)
        # A file typed as mail whose subject is planted in a sidecar folder
        # without its owner's mark.
        planted = os.path.join(inbox, "planted")
        with open(planted, "w") as f:
            f.write("From: x\r\n\r\n")
        os.setxattr(planted, "user.BEOS:TYPE", b"MIMS" + b"text/x-email\0")
        os.mkdir(os.path.join(sidecars, "planted"))
        with open(os.path.join(sidecars, "planted", "MAIL:subject"), "wb") as f:
            f.write(b"CSTR" + PLANTED.encode() + b"\0")
        return inbox

    def gsettings(self, *arguments):
        run = self.run_in_session(["gsettings", "set"] + list(arguments))
        self.assertEqual(run.returncode, 0, run.stderr)

    def texts(self, root):
        """The texts of the labels and cells under root, depth first."""
        return desktop_session.texts_under(root, ("label", "table cell", "table column header"))

    def check_columns(self, app, started):
        # The list of files, not the sidebar's list of places.
        def list_view(node):
            return self.role_is("tree table")(node) and _("From") in self.texts(node)
        table = self.find(app, list_view, timeout=20)
        self.assertIsNotNone(table, "no list view:\n" + self.log_text())
        shown = desktop_session.wait_until(lambda: SHOWN <= set(self.texts(table)), 20, step=0.3)
        texts = self.texts(table)
        self.assertTrue(shown, "the columns lack %r; the list view shows %r\n%s"
                        % (SHOWN - set(texts), texts, self.log_text()))
        print("%s filled its columns %.1f s after it started; the list view shows:\n%s"
              % (app.name, time.monotonic() - started,
                 " | ".join(t for t in texts if t not in ("", "GtkColumnViewCell"))), file=sys.stderr)
        for never in NEVER_SHOWN:
            self.assertFalse([t for t in texts if never in t], never)
        # Every hostile message is listed, with its subject.
        self.assertGreaterEqual(texts.count("kept"), len(HOSTILE))
        # The window still answers: a question to its main loop comes back.
        self.assertIsNotNone(self.find(app, list_view, timeout=5))
        self.assertNotIn("Traceback", self.log_text())
        return texts


class GnomeFilesColumnsTest(MailColumnsCase):
    APP = "org.gnome.Nautilus"

    def setUp(self):
        super().setUp()
        skip_unless_programs("nautilus", "gsettings")

    def test_a_hostile_inbox(self):
        inbox = self.make_hostile_inbox()
        self.gsettings("org.gnome.nautilus.preferences", "default-folder-viewer", "list-view")
        self.gsettings("org.gnome.nautilus.list-view", "default-visible-columns",
                       "['name', 'InboxImport::from', 'InboxImport::subject', 'InboxImport::when', "
                       "'InboxImport::status']")
        started = time.monotonic()
        self.start(["nautilus", "--new-window", inbox])
        app = self.app(self.APP)
        if app is None:
            self.skipTest("GNOME Files did not appear on the accessibility bus:\n" + self.log_text())
        self.check_columns(app, started)
        self.run_in_session(["nautilus", "-q"])


class NemoColumnsTest(MailColumnsCase):
    APP = "nemo"

    def setUp(self):
        super().setUp()
        skip_unless_programs("nemo", "gsettings")
        if not os.path.isdir("/usr/share/nemo-python"):
            self.skipTest("nemo-python is not installed")

    def install_twice(self):
        """The README's user install in ~/.local, and a second copy beside
        it. nemo-python looks in the user's data folder and /usr/share only,
        so the package's copy stands in the user's folder under a name of
        its own: Nemo makes two providers of the extension either way, as
        for /usr and ~/.local."""
        self.install_again_in_home()
        extensions = os.path.join(self.env["XDG_DATA_HOME"], "nemo-python", "extensions")
        os.symlink(os.path.join(self.prefix, "share", "nemo-python", "extensions", "inbox-import.py"),
                   os.path.join(extensions, "inbox-import-packaged.py"))

    def start_nemo(self, folder, **more_env):
        nemo = self.start(["nemo", "--no-desktop", folder], **more_env)
        app = self.app(self.APP)
        if app is None:
            desktop = self.atspi.Registry.getDesktop(0)
            names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
            self.skipTest("Nemo did not appear on the accessibility bus (%r):\n%s" % (names, self.log_text()))
        return nemo, app

    def quit_nemo(self):
        self.run_in_session(["nemo", "-q"])
        desktop_session.wait_until(lambda: self.app(self.APP, timeout=0) is None, 10)

    def import_from_the_context_menu(self, nemo, app, names):
        self.open_nemo_menu_on_all(nemo, app, names)
        self.choose_import(app, once=True)
        self.check_imported_and_notified()

    def test_import_then_a_hostile_inbox_installed_twice_with_gnome_files_bindings(self):
        import gi
        try:
            gi.require_version("Nautilus", "4.0")
        except ValueError:
            self.skipTest("GNOME Files' bindings (gir1.2-nautilus-4.0) are not installed")
        self.install_twice()
        folder, names = self.make_selection()
        inbox = self.make_hostile_inbox()
        path, recorded = self.recording_inbox_import()
        nemo, app = self.start_nemo(folder, PATH=path)
        self.import_from_the_context_menu(nemo, app, names)
        # The paths came on the pipe, not on the command line.
        with open(recorded) as f:
            self.assertEqual(f.read().splitlines(), ["--desktop", "--files-from", "-", "-0"])
        self.quit_nemo()

        self.gsettings("org.nemo.preferences", "default-folder-viewer", "list-view")
        self.gsettings("org.nemo.list-view", "default-visible-columns",
                       "['name', 'InboxImport::from', 'InboxImport::subject', 'InboxImport::when', "
                       "'InboxImport::status']")
        started = time.monotonic()
        _, app = self.start_nemo(inbox)
        texts = self.check_columns(app, started)
        self.assertEqual(texts.count("From"), 1, "the From column twice")
        self.quit_nemo()


if __name__ == "__main__":
    main()
