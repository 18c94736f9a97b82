#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""`inbox-import --desktop` against a private session bus, with a
notification server of the test's own that records what it is asked to
show.

    desktop_mode_test.py HOST_PROGRAM [unittest arguments]
"""

import os
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_bus import (  # noqa: E402
    FileManagerStandIn, GLib, NotificationServer, SessionBus, TempFolderCase, main, run_while_serving,
)

HOST = os.path.abspath(sys.argv.pop(1))

LF_MESSAGE = "From: Ann <ann@example.org>\nSubject: lines\nDate: Mon, 10 Jan 2000 12:34:56 +0100\n\nHi\n"
MBOX = ("From ann@example.org Mon Jan 10 12:00:00 2000\nFrom: Ann <ann@example.org>\nSubject: one\n\n1\n\n"
        "From bob@example.org Mon Jan 10 12:00:00 2000\nFrom: Bob <bob@example.org>\nSubject: two\n\n2\n")


def progress_hints(call):
    """The hints a progress notification carries, as the test compares them."""
    return {key: call["hints"].get(key) for key in ("category", "urgency", "transient", "desktop-entry")}


def run_and_signal(argv, env, when, number, feed=None, timeout=60):
    """Runs argv while this thread serves the bus, sends it signal `number`
    once `when()` holds, and returns (status, stderr). `feed(stdin, ended)`
    writes standard input from a thread of its own; `ended` is set when
    the program has ended."""
    loop = GLib.MainLoop()
    result = {}
    ended = threading.Event()

    def run():
        process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        # The feeder alone writes to standard input and closes it.
        stdin, process.stdin = process.stdin, None
        feeder = threading.Thread(target=feed or (lambda stdin, ended: stdin.close()), args=(stdin, ended))
        feeder.start()
        deadline = time.monotonic() + timeout
        while not when() and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        process.send_signal(number)
        try:
            result["err"] = process.communicate(timeout=timeout)[1].decode(errors="replace")
        except subprocess.TimeoutExpired:
            process.kill()
            result["err"] = process.communicate()[1].decode(errors="replace") + "(killed)"
        result["status"] = process.returncode
        ended.set()
        feeder.join()
        GLib.idle_add(loop.quit)

    worker = threading.Thread(target=run)
    worker.start()
    loop.run()
    worker.join()
    return result["status"], result["err"]


class DesktopModeTest(TempFolderCase):
    def setUp(self):
        super().setUp()
        os.mkdir(self.path("run"), 0o700)
        os.mkdir(self.path("services"))
        self.bus = SessionBus(self.path("run"), service_folder=self.path("services"))
        self.addCleanup(self.bus.close)
        self.inbox = self.path("boot", "home", "mail", "in")

    def new_bus(self):
        """A bus in place of the test's, for one more run of its own."""
        self.bus.close()
        self.bus = SessionBus(self.path("run"), service_folder=self.path("services"))
        return self.bus

    def env(self, **more):
        # No application or setting of this machine's: the test's own only.
        env = {
            "PATH": self.path("bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.path("home"),
            "XDG_RUNTIME_DIR": self.path("run"),
            "XDG_DATA_HOME": self.path("data"),
            "XDG_DATA_DIRS": self.path("no-data"),
            "XDG_CONFIG_HOME": self.path("config"),
            "XDG_CONFIG_DIRS": self.path("no-config"),
            "DBUS_SESSION_BUS_ADDRESS": self.bus.address,
            "GIO_USE_VFS": "local",
            "TZ": "UTC",
        }
        env.update(more)
        return env

    def run_host(self, *paths, env=None, feed=None):
        return run_while_serving([HOST, "--boot", self.path("boot"), "--desktop", "--"] + list(paths),
                                 env or self.env(), feed=feed)

    def stub(self, name, script):
        """A program in the test's bin/ that records how it was called in
        the file `name`.called."""
        path = self.write("bin/" + name, "#!/bin/sh\n" + script % {"out": self.path(name + ".called")})
        os.chmod(path, 0o755)
        return path

    def called(self, name, seconds=5):
        """What the stub `name` recorded, waiting for it a while; None if it
        was not called."""
        path = self.path(name + ".called")
        for _ in range(int(seconds * 10)):
            if os.path.exists(path) and os.path.getsize(path):
                with open(path) as f:
                    return f.read()
            time.sleep(0.1)
        return None

    def test_last_notification_names_the_counts_then_the_inbox_and_the_first_failures(self):
        server = NotificationServer(self.bus)
        paths = [self.write("a.eml", LF_MESSAGE), self.write("box", MBOX)]
        # Seven that cannot be read; "<" stands for any markup a server reads.
        missing = [self.path("gone <%d>.eml" % i) for i in range(7)]
        status, out, err = self.run_host(*(paths + missing))
        self.assertEqual(status, 3, err)
        self.assertEqual(out, "")
        [last] = server.notifications()  # a short run shows the last notification only
        self.assertEqual(last["summary"], "3 of 10 messages imported")
        lines = last["body"].split("\n")
        self.assertEqual(lines[0], "Inbox: " + self.inbox)
        self.assertEqual(lines[1:6], [self.path("gone &lt;%d&gt;.eml" % i) + ": not found" for i in range(5)])
        self.assertEqual(lines[6:], ["and 2 more"])
        self.assertEqual(last["actions"], ["default", "Open inbox", "open-inbox", "Open inbox"])
        self.assertEqual(last["app"], "inbox-import")
        self.assertEqual(last["hints"], {"desktop-entry": "inbox-import", "category": "transfer.error",
                                         "urgency": 1})
        # Closed by the user: nothing is left to withdraw.
        self.assertEqual(server.closed_ids(), [])
        self.assertEqual(len(os.listdir(self.inbox)), 3)

    def test_every_message_converted_is_a_transfer_complete(self):
        server = NotificationServer(self.bus, capabilities=("body",))
        status, _, err = self.run_host(self.write("a.eml", LF_MESSAGE))
        self.assertEqual(status, 0, err)
        [last] = server.notifications()
        self.assertEqual((last["summary"], last["body"]), ("1 of 1 message imported", "Inbox: " + self.inbox))
        self.assertEqual(last["hints"]["category"], "transfer.complete")
        # No actions offered: none asked for, and no wait for an answer.
        self.assertEqual(last["actions"], [])

    def test_only_mail_is_imported_and_the_rest_named(self):
        server = NotificationServer(self.bus)
        mails = [self.write("m%d.eml" % i, LF_MESSAGE) for i in range(3)]
        notes = self.write("notes.txt", "Things to do:\nbuy milk\n")
        picture = self.write("picture.png", "\x89PNG\r\n\x1a\n")
        status, _, err = self.run_host(*(mails + [notes, picture]))
        self.assertEqual(status, 3, err)
        last = server.notifications()[-1]
        self.assertEqual(last["summary"], "3 of 5 messages imported")
        self.assertIn(notes + ": not a mail message", last["body"])
        self.assertIn(picture + ": not a mail message", last["body"])
        self.assertEqual(len(os.listdir(self.inbox)), 3)

    def test_progress_is_one_transient_notification_replaced_in_place(self):
        # The message on standard input comes after a while, so the run
        # lasts past the first second; the server's slow replies spread the
        # messages after it over several progress updates.
        server = NotificationServer(self.bus, reply_delay_ms=600)
        files = [self.write("m%02d.eml" % i, LF_MESSAGE) for i in range(5)]

        def feed(stdin):
            time.sleep(1.3)
            stdin.write(LF_MESSAGE.encode())
            stdin.close()

        status, _, err = self.run_host("-", *files, feed=feed)
        self.assertEqual(status, 0, err)
        calls = server.notifications()
        self.assertGreaterEqual(len(calls), 3, calls)
        first = calls[0]
        self.assertEqual(first["replaces"], 0)
        for call in calls[1:]:
            self.assertEqual(call["replaces"], first["id"], call)
        for call in calls[:-1]:
            self.assertEqual(call["summary"], "Importing into inbox")
            self.assertRegex(call["body"], r"^\d+ messages? done$")
            self.assertEqual(call["actions"], [])
            self.assertEqual(progress_hints(call), {"category": "transfer", "urgency": 0, "transient": True,
                                                    "desktop-entry": "inbox-import"})
            # Standard input has no known size: no share of the way.
            self.assertNotIn("value", call["hints"])
        self.assertEqual(calls[-1]["summary"], "6 of 6 messages imported")
        self.assertNotIn("transient", calls[-1]["hints"])
        done = [int(call["body"].split(" ")[0]) for call in calls[:-1]]
        self.assertEqual(done, sorted(done))

    def test_progress_through_an_mbox_gives_its_value(self):
        server = NotificationServer(self.bus)
        # Enough messages for a run past the first second.
        message = "From a@example.org Mon Jan 10 12:00:00 2000\nFrom: A <a@example.org>\nSubject: s\n\nx\n\n"
        box = self.write("big.mbox", message * 20000)
        status, _, err = self.run_host(box)
        self.assertEqual(status, 0, err)
        calls = server.notifications()
        progress = calls[:-1]
        if not progress:
            self.skipTest("the run took less than the second before the first progress")
        values = [call["hints"]["value"] for call in progress]
        self.assertEqual(values, sorted(values))
        self.assertTrue(all(0 <= value <= 100 for value in values), values)
        self.assertTrue(all(call["body"].endswith("%d%% of the mbox" % call["hints"]["value"])
                            for call in progress), progress)
        self.assertEqual(calls[-1]["summary"], "20,000 of 20,000 messages imported")

    def test_a_signal_withdraws_the_notification_shown(self):
        """SIGTERM or SIGINT during the progress, or while the last
        notification waits for the user: it is closed, and the run ends by
        the signal."""
        for number, stage in ((signal.SIGTERM, "progress"), (signal.SIGINT, "progress"),
                              (signal.SIGTERM, "last")):
            with self.subTest(signal=number, stage=stage):
                server = NotificationServer(self.new_bus(), answer_last=None)
                files = [self.write("m%02d.eml" % i, LF_MESSAGE) for i in range(3)]

                def feed(stdin, ended):
                    # The list goes on after the first second, then stays
                    # open, so that the run waits with its progress shown.
                    stdin.write((files[0] + "\0").encode())
                    stdin.flush()
                    time.sleep(1.2)
                    stdin.write(("\0".join(files[1:]) + "\0").encode())
                    stdin.flush()
                    if stage == "progress":
                        ended.wait(60)
                    stdin.close()

                def shown():
                    calls = server.notifications()
                    wanted = "Importing into inbox" if stage == "progress" else "3 of 3 messages imported"
                    return bool(calls) and calls[-1]["summary"] == wanted

                status, err = run_and_signal(
                    [HOST, "--boot", self.path("boot"), "--desktop", "--files-from", "-", "-0"],
                    self.env(), shown, number, feed=feed)
                calls = server.notifications()
                self.assertEqual(status, -number, err)
                self.assertTrue(shown(), calls)
                self.assertEqual(server.closed_ids(), [calls[-1]["id"]], err)

    def test_a_server_that_does_not_answer_is_taken_as_gone(self):
        """Left unanswered, the run does not wait for the server again: the
        rest of the run and its report go to standard error."""
        for silent in (("Notify",), ("GetCapabilities", "Notify")):
            with self.subTest(silent=silent):
                server = NotificationServer(self.new_bus(), silent=silent)
                files = [self.write("m%02d.eml" % i, LF_MESSAGE) for i in range(40)]

                def feed(stdin):
                    time.sleep(1.2)
                    stdin.write(LF_MESSAGE.encode())
                    stdin.close()

                status, _, err = self.run_host("-", *files, self.path("gone.eml"), feed=feed)
                self.assertEqual(status, 3, err)
                self.assertIn("inbox-import: 41 of 42 messages converted into %s\n" % self.inbox, err)
                self.assertIn("inbox-import: %s: not found\n" % self.path("gone.eml"), err)
                # One call at most waited for: the first progress.
                self.assertLessEqual(len(server.notifications()), 1, server.notifications())
                if "GetCapabilities" not in silent:
                    self.assertEqual(len(server.notifications()), 1)
                    self.assertIn("notification server did not answer within", err)

    def test_a_run_that_cannot_be_made_says_so(self):
        server = NotificationServer(self.bus)
        not_an_image = self.write("not-an-image.so", "text")
        status, _, err = run_while_serving(
            [HOST, "--boot", self.path("boot"), "--addon", not_an_image, "--desktop", "--",
             self.write("a.eml", LF_MESSAGE)], self.env())
        self.assertEqual(status, 1, err)
        [last] = server.notifications()
        self.assertEqual(last["summary"], "Nothing imported into the inbox")
        self.assertIn(not_an_image, last["body"])
        self.assertEqual(last["actions"], [])
        self.assertEqual(last["hints"]["category"], "transfer.error")
        self.assertIn("inbox-import: ", err)

    def test_open_inbox_and_a_click_open_the_default_application_for_folders(self):
        # A file manager that owns FileManager1 when started, which must
        # not be started: the user chose another.
        self.stub("other-file-manager", 'echo started > "%(out)s"')
        self.write("services/org.freedesktop.FileManager1.service",
                   "[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=%s\n"
                   % self.path("bin", "other-file-manager"))
        self.stub("chosen-file-manager", 'printf "%%s %%s\\n" "$*" "$XDG_ACTIVATION_TOKEN" > "%(out)s"')
        self.write("data/applications/chosen.desktop",
                   "[Desktop Entry]\nType=Application\nName=Chosen\nExec=%s %%U\nMimeType=inode/directory;\n"
                   % self.path("bin", "chosen-file-manager"))
        self.write("config/mimeapps.list", "[Default Applications]\ninode/directory=chosen.desktop\n")
        for action in ("open-inbox", "default"):
            with self.subTest(action=action):
                if os.path.exists(self.path("chosen-file-manager.called")):
                    os.unlink(self.path("chosen-file-manager.called"))
                server = NotificationServer(self.new_bus(), answer_last=action)
                status, _, err = self.run_host(self.write("a.eml", LF_MESSAGE))
                self.assertEqual(status, 0, err)
                [last] = server.notifications()
                self.assertEqual(self.called("chosen-file-manager"),
                                 "%s token-%d\n" % (self.inbox, last["id"]))
        self.assertIsNone(self.called("other-file-manager", seconds=0.5))

    def test_open_inbox_without_a_default_application_asks_a_running_file_manager(self):
        NotificationServer(self.bus, answer_last="open-inbox")
        file_manager = FileManagerStandIn(self.bus)
        status, _, err = self.run_host(self.write("a.eml", LF_MESSAGE))
        self.assertEqual(status, 0, err)
        self.assertEqual(file_manager.shown, [["file://" + self.inbox]])

    def test_open_inbox_starts_no_file_manager_and_runs_xdg_open(self):
        self.stub("other-file-manager", 'echo started > "%(out)s"')
        self.write("services/org.freedesktop.FileManager1.service",
                   "[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=%s\n"
                   % self.path("bin", "other-file-manager"))
        self.stub("xdg-open", 'printf "%%s\\n" "$@" > "%(out)s"')
        NotificationServer(self.bus, answer_last="open-inbox")
        status, _, err = self.run_host(self.write("a.eml", LF_MESSAGE))
        self.assertEqual(status, 0, err)
        self.assertEqual(self.called("xdg-open"), self.inbox + "\n")
        self.assertIsNone(self.called("other-file-manager", seconds=0.5))


class WithoutNotificationsTest(TempFolderCase):
    """No session bus, or one without a server: the report on standard
    error, as on the command line, and the same exit status."""

    def check_standard_error_report(self, env):
        message = self.write("a.eml", LF_MESSAGE)
        status, out, err = run_while_serving(
            [HOST, "--boot", self.path("boot"), "--desktop", "--", message, self.path("gone.eml")], env)
        self.assertEqual(status, 3, err)
        self.assertEqual(out, "")
        inbox = self.path("boot", "home", "mail", "in")
        self.assertIn("inbox-import: 1 of 2 converted into %s\n" % inbox, err)
        self.assertIn("inbox-import: %s: not found\n" % self.path("gone.eml"), err)

    def test_no_session_bus(self):
        os.mkdir(self.path("run"), 0o700)
        self.check_standard_error_report({
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.path("home"), "TZ": "UTC",
            "XDG_RUNTIME_DIR": self.path("run"),
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + self.path("run", "no-bus")})

    def test_a_bus_without_a_notification_server(self):
        os.mkdir(self.path("run"), 0o700)
        bus = SessionBus(self.path("run"))
        self.addCleanup(bus.close)
        self.check_standard_error_report({
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.path("home"), "TZ": "UTC",
            "XDG_RUNTIME_DIR": self.path("run"), "DBUS_SESSION_BUS_ADDRESS": bus.address})


if __name__ == "__main__":
    main()
