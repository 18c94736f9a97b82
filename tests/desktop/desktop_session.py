# SPDX-License-Identifier: MIT
"""A desktop session of a test's own, for driving a real file manager:
inbox-import installed into a fresh prefix, a fresh HOME and
XDG_RUNTIME_DIR, an Xvfb on a free display, a session bus with the
system's services (the accessibility bus starts on demand), and the test's
notification server on it.

The test process itself joins the session (DISPLAY, the bus address) so
that it can read the file manager through AT-SPI; pyatspi is imported only
once the session is there."""

import os
import select
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_bus import NotificationServer, TempFolderCase, skip_unless_programs  # noqa: E402

from gi.repository import GLib  # noqa: E402

BUILD_DIR = None  # set by each script from its arguments

# The messages of the selection: the same text with line feeds only and
# with CR LF, an mbox of two, and a file that is no mail at all.
LF_MESSAGE = ("From: Ann Example <ann@example.org>\nTo: Box Owner <owner@example.org>\n"
              "Subject: Lunch on Friday\nDate: Mon, 10 Jan 2000 12:34:56 +0100\n"
              "Message-Id: <lunch@example.org>\n\nShall we?\n")
CRLF_MESSAGE = ("From: Bob Example <bob@example.org>\r\nTo: Box Owner <owner@example.org>\r\n"
                "Subject: Minutes\r\nDate: Tue, 11 Jan 2000 09:05:00 +0100\r\n\r\nAttached.\r\n")
MBOX = ("From carol@example.org Wed Jan 12 10:00:00 2000\nFrom: Carol <carol@example.org>\n"
        "Subject: First of two\nDate: Wed, 12 Jan 2000 10:00:00 +0100\n\none\n\n"
        "From dave@example.org Wed Jan 12 11:00:00 2000\nFrom: Dave <dave@example.org>\n"
        "Subject: Second of two\nDate: Wed, 12 Jan 2000 11:00:00 +0100\n\ntwo\n")
NOT_MAIL = bytes(range(256)) * 4


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def mbox_messages(mbox):
    """The messages of the mbox above, each with CR LF line ends, as the
    add-on is handed them."""
    parts = mbox.split("\n\nFrom ")
    messages = []
    for i, part in enumerate(parts):
        text = part if i == 0 else "From " + part
        body = text.split("\n", 1)[1]  # the separator line is no part
        messages.append(crlf(body if body.endswith("\n") else body + "\n"))
    return messages


def text_of(node):
    """What a label or a cell shows: on GTK 4.8 getText(0, -1) gives '',
    and an empty label's name is "GtkLabel"."""
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return node.name


def texts_under(root, roles):
    """The texts of the nodes under root whose role is one of roles, depth
    first; a node gone while it is read is passed over."""
    texts = []

    def collect(node, depth):
        try:
            if node.getRoleName() in roles:
                texts.append(text_of(node))
            for i in range(node.childCount if depth < 30 else 0):
                collect(node.getChildAtIndex(i), depth + 1)
        except Exception:  # a row gone while it is read
            pass
    collect(root, 0)
    return texts


def wait_until(condition, timeout, step=0.1):
    """Serves the test's bus objects until condition() is true, or timeout
    seconds pass; returns the last answer."""
    context = GLib.MainContext.default()
    end = time.monotonic() + timeout
    while True:
        while context.pending():
            context.iteration(False)
        answer = condition()
        if answer or time.monotonic() > end:
            return answer
        time.sleep(step)


class DesktopSessionCase(TempFolderCase):
    """setUp makes the session; the test then starts its file manager with
    self.start(argv) and reads it through self.atspi."""

    def setUp(self):
        super().setUp()
        skip_unless_programs("Xvfb", "xdpyinfo", "dbus-daemon", "xdotool")
        self.prefix = self.path("prefix")
        installed = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", self.prefix],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.assertEqual(installed.returncode, 0, installed.stderr)
        for name in ("home", "run", "work"):
            os.mkdir(self.path(name), 0o700)
        self.env = {
            "HOME": self.path("home"),
            "XDG_RUNTIME_DIR": self.path("run"),
            "XDG_CONFIG_HOME": self.path("home", ".config"),
            "XDG_DATA_HOME": self.path("home", ".local", "share"),
            "XDG_CACHE_HOME": self.path("home", ".cache"),
            "XDG_DATA_DIRS": os.path.join(self.prefix, "share") + ":/usr/local/share:/usr/share",
            "PATH": os.path.join(self.prefix, "bin") + ":/usr/local/bin:/usr/bin:/bin",
            "TZ": "UTC",
            "LANG": "C.UTF-8",
            "NO_AT_BRIDGE": "0",
        }
        self.start_display()
        self.start_bus()
        self.notifications = NotificationServer(self.bus_connection)
        self.log = open(self.path("file-manager.log"), "w+")
        self.addCleanup(self.log.close)
        # The test reads the session's accessibility bus itself.
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "HOME"):
            os.environ[key] = self.env[key]
        try:
            import pyatspi
        except ImportError as error:
            raise unittest.SkipTest("pyatspi (python3-pyatspi) is missing: %s" % error)
        self.atspi = pyatspi
        self.inbox = os.path.join(self.path("home", ".local", "share"), "inbox-import", "boot", "home",
                                  "mail", "in")

    def start_display(self):
        """Xvfb on the first display free here. Other X servers may run in
        mount namespaces of their own (a CI root), whose lock files this one
        does not see but whose abstract sockets it shares: a display whose
        abstract socket is not this server's is passed over."""
        passed_over = []
        for _ in range(8):
            xvfb, number = self.start_xvfb()
            if number is None:
                break
            if self.listens_on_display(xvfb.pid, number) and self.display_answers(number):
                self.env["DISPLAY"] = ":" + number
                for other in passed_over:
                    self.stop(other)
                return
            passed_over.append(xvfb)  # holds the number while the next one looks
        for other in passed_over:
            self.stop(other)
        raise unittest.SkipTest("Xvfb did not start on a display of its own")

    def start_xvfb(self):
        # -noreset: a server that resets when its last client goes (the
        # check above, a helper that comes and goes) refuses the file
        # manager meanwhile.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-noreset",
                                 "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.addCleanup(self.stop, xvfb)
        ready, _, _ = select.select([read_end], [], [], 20)
        number = os.read(read_end, 64).decode().strip() if ready else ""
        os.close(read_end)
        return xvfb, (number or None)

    def display_answers(self, number):
        """Whether a client reaches the display (not one that refuses it)."""
        env = dict(self.env, DISPLAY=":" + number)
        return subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    @staticmethod
    def listens_on_display(pid, number):
        """Whether every abstract socket of the display belongs to `pid`."""
        name = "@/tmp/.X11-unix/X" + number
        with open("/proc/net/unix") as sockets:
            inodes = {line.split()[6] for line in sockets if line.rstrip().endswith(" " + name)}
        own = set()
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
            except OSError:
                continue
            if target.startswith("socket:["):
                own.add(target[8:-1])
        return inodes <= own

    def start_bus(self):
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                   "--address=unix:dir=" + self.path("run")], env=self.env,
                                  stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(self.stop, daemon)
        address = daemon.stdout.readline().strip()
        if not address:
            raise unittest.SkipTest("dbus-daemon --session did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        from desktop_bus import SessionBus

        # The test's own connection to that bus, for its notification server.
        bus = SessionBus.__new__(SessionBus)
        bus._daemon = None
        from gi.repository import Gio

        bus.address = address
        bus.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.bus_connection = bus
        self.addCleanup(bus.connection.close_sync, None)

    def stop(self, process, grace=5):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(grace)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def install_again_in_home(self):
        """The README's user install in ~/.local beside the one in the
        session's data folders, whose extension the file manager loads too."""
        installed = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", self.path("home", ".local")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.assertEqual(installed.returncode, 0, installed.stderr)

    def start(self, argv, **more_env):
        env = dict(self.env, **more_env)
        process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                   stderr=subprocess.STDOUT)
        self.addCleanup(self.stop, process)
        return process

    def recording_inbox_import(self):
        """A PATH whose inbox-import writes its arguments, one a line, to the
        file returned, then runs the installed one with them and its
        standard input."""
        recorded = self.path("arguments")
        wrapper = self.write("wrapper/inbox-import", "#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s'\nexec '%s' \"$@\"\n"
                             % (recorded, os.path.join(self.prefix, "bin", "inbox-import")))
        os.chmod(wrapper, 0o755)
        return os.path.dirname(wrapper) + ":" + self.env["PATH"], recorded

    def open_nemo_menu_on_all(self, nemo, app, names):
        """Selects every file of Nemo's window on the folder "mail" through
        the view's Selection, once all `names` are shown, and opens the
        context menu with the keyboard given to the view."""
        window = self.find(app, lambda n: n.getRoleName() == "frame" and n.name.startswith("mail"))
        self.assertIsNotNone(window, self.log_text())
        view = self.find(window, lambda n: self.role_is("layered pane", "Icon View")(n)
                         and n.childCount == len(names))
        self.assertIsNotNone(view, "no icon view:\n" + self.log_text())
        self.focus_window_of(nemo)
        view.queryComponent().grabFocus()
        self.assertTrue(view.querySelection().selectAll())
        self.key("shift+F10")

    def run_in_session(self, argv):
        return subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True, text=True)

    def focus_window_of(self, process):
        """Gives the keyboard to the process's window: with no window
        manager, it would go to whatever lies under the pointer."""
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(process.pid)],
                               env=self.env, capture_output=True, text=True, timeout=20)
        for window in found.stdout.split():
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, timeout=20)

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), env=self.env, check=True)

    def log_text(self):
        self.log.flush()
        with open(self.log.name) as log:
            return log.read()

    # The selection every end-to-end test imports.
    def make_selection(self):
        folder = self.path("mail")
        os.mkdir(folder)
        files = {"lunch.eml": LF_MESSAGE.encode(), "minutes.eml": CRLF_MESSAGE.encode(),
                 "friends.mbox": MBOX.encode(), "picture.bin": NOT_MAIL}
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        return folder, sorted(files)

    def expected_messages(self):
        """The texts the inbox must hold, as the add-on is handed them in
        CR LF form, by the same add-on through the command line."""
        return [crlf(LF_MESSAGE), CRLF_MESSAGE] + mbox_messages(MBOX)

    def app(self, name, timeout=20):
        """The accessible application named `name`, or None."""
        def find():
            desktop = self.atspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name == name:
                    return child
            return None
        return wait_until(find, timeout, step=0.3)

    def find(self, root, predicate, timeout=10):
        """The first accessible under root (breadth first) for which
        predicate holds, served while waiting."""
        def search():
            queue = [root]
            while queue:
                node = queue.pop(0)
                try:
                    if predicate(node):
                        return node
                    queue.extend(node.getChildAtIndex(i) for i in range(min(node.childCount, 500)))
                except Exception:  # an object gone while it is looked at
                    continue
            return None
        return wait_until(search, timeout, step=0.3)

    def role_is(self, role, name=None):
        return lambda node: node is not None and node.getRoleName() == role and (
            name is None or node.name == name)

    def click(self, node):
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i).lower() in ("click", "activate", "press"):  # Qt says "Press"
                action.doAction(i)
                return
        self.fail("no click action on " + node.name)

    def choose_import(self, root, where="in the context menu", once=False):
        """Clicks "Import into Inbox", found by its label under `root`
        (`where` tells where it was looked for); with `once`, it must stand
        in its menu once only."""
        item = self.find(root, self.role_is("menu item", "Import into Inbox"))
        self.assertIsNotNone(item, "no Import into Inbox %s:\n%s" % (where, self.log_text()))
        if once:
            menu = item.parent
            items = [menu.getChildAtIndex(i).name for i in range(menu.childCount)]
            self.assertEqual(items.count("Import into Inbox"), 1, items)
        self.click(item)

    def last_notification(self, timeout=30):
        def final():
            calls = self.notifications.notifications()
            return calls[-1] if calls and calls[-1]["summary"].endswith(" imported") else None
        return wait_until(final, timeout)

    def check_imported_and_notified(self):
        """The inbox holds every message (check_inbox), and the last
        notification said that all of them were imported and the file that
        is no mail left out; returns it."""
        last = self.last_notification()
        self.assertIsNotNone(last, "no notification:\n" + self.log_text())
        rows = self.check_inbox()
        self.assertEqual(last["summary"], "%d of %d messages imported" % (len(rows), len(rows) + 1))
        lines = last["body"].split("\n")
        self.assertEqual(lines[0], "Inbox: " + self.inbox)
        self.assertIn("picture.bin: not a mail message", last["body"])
        return last

    def inbox_texts(self):
        texts = []
        for name in sorted(os.listdir(self.inbox)):
            with open(os.path.join(self.inbox, name), "rb") as f:
                texts.append(f.read().decode(errors="replace"))
        return texts

    def check_inbox(self):
        """Every message converted, with the values the add-on gives its CR
        LF form: the same as a command-line run over the CR LF texts."""
        expected_boot = self.path("expected-boot")
        sources = []
        for i, text in enumerate(self.expected_messages()):
            sources.append(self.write("expected/%d.eml" % i, text))
        run = subprocess.run([os.path.join(self.prefix, "bin", "inbox-import"), "-q", "--boot", expected_boot]
                             + sources, env=self.env, capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        listing = [os.path.join(self.prefix, "bin", "inbox-list"), "--json", "--boot"]
        got = self.run_in_session(listing + [os.path.join(self.path("home", ".local", "share"),
                                                          "inbox-import", "boot")])
        want = self.run_in_session(listing + [expected_boot])
        self.assertEqual(got.returncode, 0, got.stderr)

        def without_file(lines):
            import json
            rows = [json.loads(line) for line in lines.splitlines()]
            for row in rows:
                row.pop("file")
            return sorted(rows, key=lambda row: json.dumps(row, sort_keys=True))
        got_rows, want_rows = without_file(got.stdout), without_file(want.stdout)
        # The file that is no mail makes no message.
        self.assertEqual(got_rows, want_rows)
        return got_rows
