#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""`inbox-import --desktop` against a private session bus, with a
notification server of the test's own that records what it is asked to
show.

    desktop_mode_test.py HOST_PROGRAM [unittest arguments]
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_bus import (  # noqa: E402
    FileManagerStandIn, NotificationServer, SessionBus, TempFolderCase, main, run_while_serving,
)

HOST = os.path.abspath(sys.argv.pop(1))

LF_MESSAGE = "From: Ann <ann@example.org>\nSubject: lines\nDate: Mon, 10 Jan 2000 12:34:56 +0100\n\nHi\n"
MBOX = ("From ann@example.org Mon Jan 10 12:00:00 2000\nFrom: Ann <ann@example.org>\nSubject: one\n\n1\n\n"
        "From bob@example.org Mon Jan 10 12:00:00 2000\nFrom: Bob <bob@example.org>\nSubject: two\n\n2\n")


class DesktopModeTest(TempFolderCase):
    def setUp(self):
        super().setUp()
        os.mkdir(self.path("run"), 0o700)
        self.bus = SessionBus(self.path("run"))
        self.addCleanup(self.bus.close)
        self.inbox = self.path("boot", "home", "mail", "in")

    def env(self, **more):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.path("home"),
            "XDG_RUNTIME_DIR": self.path("run"),
            "DBUS_SESSION_BUS_ADDRESS": self.bus.address,
            "TZ": "UTC",
        }
        env.update(more)
        return env

    def run_host(self, *paths, env=None, feed=None):
        return run_while_serving([HOST, "--boot", self.path("boot"), "--desktop", "--"] + list(paths),
                                 env or self.env(), feed=feed)

    def test_last_notification_names_the_counts_and_the_first_failures(self):
        server = NotificationServer(self.bus)
        paths = [self.write("a.eml", LF_MESSAGE), self.write("box", MBOX)]
        # Seven that cannot be read; "<" stands for any markup a server reads.
        missing = [self.path("gone <%d>.eml" % i) for i in range(7)]
        status, out, err = self.run_host(*(paths + missing))
        self.assertEqual(status, 3, err)
        self.assertEqual(out, "")
        last = server.notifications()[-1]
        self.assertEqual(last["summary"], "3 of 10 messages imported into " + self.inbox)
        lines = last["body"].split("\n")
        self.assertEqual(lines[:5], [self.path("gone &lt;%d&gt;.eml" % i) + ": not found" for i in range(5)])
        self.assertEqual(lines[5:], ["and 2 more"])
        self.assertEqual(last["actions"], ["open-inbox", "Open inbox"])
        self.assertEqual(last["app"], "inbox-import")
        # A short run shows the last notification only.
        self.assertEqual(len(server.notifications()), 1)
        self.assertEqual(len(os.listdir(self.inbox)), 3)

    def test_every_message_converted_is_said_without_a_body(self):
        server = NotificationServer(self.bus, capabilities=("body",))
        status, _, err = self.run_host(self.write("a.eml", LF_MESSAGE))
        self.assertEqual(status, 0, err)
        [last] = server.notifications()
        self.assertEqual((last["summary"], last["body"]), ("1 of 1 message imported into " + self.inbox, ""))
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
        self.assertTrue(last["summary"].startswith("3 of 5 messages imported"), last["summary"])
        self.assertIn(notes + ": not a mail message", last["body"])
        self.assertIn(picture + ": not a mail message", last["body"])
        self.assertEqual(len(os.listdir(self.inbox)), 3)

    def test_progress_is_one_notification_replaced_in_place(self):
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
        self.assertEqual(first["summary"], "Importing into inbox")
        for call in calls[1:]:
            self.assertEqual(call["replaces"], first["id"], call)
        self.assertEqual(calls[-1]["summary"], "6 of 6 messages imported into " + self.inbox)
        done = [int(call["body"].split(" ")[0]) for call in calls[:-1]]
        self.assertEqual(done, sorted(done))
        self.assertTrue(all(call["body"].endswith((" message done", " messages done")) for call in calls[:-1]), calls)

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
        self.assertIn("inbox-import: ", err)

    def test_open_inbox_shows_the_inbox_in_the_file_manager(self):
        NotificationServer(self.bus, answer_last="open-inbox")
        file_manager = FileManagerStandIn(self.bus)
        status, _, err = self.run_host(self.write("a.eml", LF_MESSAGE))
        self.assertEqual(status, 0, err)
        self.assertEqual(file_manager.shown, [["file://" + self.inbox]])

    def test_open_inbox_without_a_file_manager_on_the_bus_runs_xdg_open(self):
        NotificationServer(self.bus, answer_last="open-inbox")
        stub = self.write("bin/xdg-open", '#!/bin/sh\nprintf "%s\\n" "$@" > "$OPENED"\n')
        os.chmod(stub, 0o755)
        env = self.env(PATH=self.path("bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
                       OPENED=self.path("opened"))
        status, _, err = self.run_host(self.write("a.eml", LF_MESSAGE), env=env)
        self.assertEqual(status, 0, err)
        for _ in range(50):  # xdg-open is not waited for
            if os.path.exists(self.path("opened")) and os.path.getsize(self.path("opened")):
                break
            time.sleep(0.1)
        with open(self.path("opened")) as opened:
            self.assertEqual(opened.read(), self.inbox + "\n")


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
