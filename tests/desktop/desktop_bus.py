# SPDX-License-Identifier: MIT
"""What the desktop tests share: a private session bus, a notification
server that records every call made to it, a stand-in file manager on the
bus (org.freedesktop.FileManager1), and the way a test says it skips."""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

# The status with which CTest counts a test as skipped (SKIP_RETURN_CODE).
SKIPPED = 77

try:
    import gi

    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib  # noqa: E402
except (ImportError, ValueError) as error:
    print("skipped: GLib's Python bindings (python3-gi) are missing:", error, file=sys.stderr)
    sys.exit(SKIPPED)

NOTIFICATIONS_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="ActivationToken"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""

FILE_MANAGER_XML = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItemProperties">
      <arg type="as" direction="in"/><arg type="s" direction="in"/>
    </method>
  </interface>
</node>
"""


def skip_unless_programs(*programs):
    """Raises unittest.SkipTest naming the first program not on PATH."""
    for program in programs:
        if shutil.which(program) is None:
            raise unittest.SkipTest(program + " is not installed")


# A session bus that starts no service: what the test puts on it is all
# there is.
BARE_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
%s
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    """A dbus-daemon of the test's own, listening in `folder`, stopped by
    close(). It starts no services but those of `service_folder`, when
    given."""

    def __init__(self, folder, service_folder=None):
        skip_unless_programs("dbus-daemon")
        config = os.path.join(folder, "bus.conf")
        services = "<servicedir>%s</servicedir>" % service_folder if service_folder else ""
        with open(config, "w") as f:
            f.write(BARE_BUS_CONFIG % (folder, services))
        self._daemon = subprocess.Popen(
            ["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True,
        )
        self.address = self._daemon.stdout.readline().strip()
        if not self.address:
            self.close()
            raise unittest.SkipTest("dbus-daemon --session did not start")
        self.connection = Gio.DBusConnection.new_for_address_sync(
            self.address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None,
        )

    def own(self, name):
        reply = self.connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000, None,
        )
        assert reply.unpack()[0] == 1, "the bus did not give the name " + name

    def close(self):
        if getattr(self, "connection", None) is not None:
            self.connection.close_sync(None)
            self.connection = None
        if self._daemon.poll() is None:
            self._daemon.terminate()
            self._daemon.wait()
        self._daemon.stdout.close()


class NotificationServer:
    """org.freedesktop.Notifications on `bus`, recording each Notify as a
    dict (replaces, summary, body, actions, hints, expires, id), and the
    ids CloseNotification was called with in `closed`.

    `answer_last` is what the server does with a notification that offers
    actions: "close" (NotificationClosed), the key of an action (the
    activation token "token-ID", then ActionInvoked), or None (nothing).
    `reply_delay_ms` holds each reply back that long; the methods named in
    `silent` are never answered at all."""

    def __init__(self, bus, capabilities=("actions", "body", "body-markup"), answer_last="close",
                 reply_delay_ms=0, silent=()):
        self.calls = []
        self.closed = []
        self.capabilities = list(capabilities)
        self.answer_last = answer_last
        self.reply_delay_ms = reply_delay_ms
        self.silent = set(silent)
        self._held = []  # the calls never answered, kept from being answered as errors
        self._bus = bus
        self._next_id = 1
        self._lock = threading.Lock()
        info = Gio.DBusNodeInfo.new_for_xml(NOTIFICATIONS_XML).interfaces[0]
        bus.connection.register_object("/org/freedesktop/Notifications", info, self._method, None, None)
        bus.own("org.freedesktop.Notifications")

    def notifications(self):
        with self._lock:
            return list(self.calls)

    def closed_ids(self):
        with self._lock:
            return list(self.closed)

    def _method(self, connection, sender, path, interface, method, parameters, invocation):
        if method in self.silent:
            self._held.append(invocation)
            if method == "Notify":
                with self._lock:
                    self.calls.append(dict(zip(("app", "replaces", "icon", "summary", "body", "actions",
                                                "hints", "expires"), parameters.unpack())))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (self.capabilities,)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("test", "inbox-import", "1", "1.2")))
        elif method == "CloseNotification":
            with self._lock:
                self.closed.append(parameters.unpack()[0])
            invocation.return_value(None)
        elif method == "Notify":
            self._notify(connection, parameters.unpack(), invocation)

    def _notify(self, connection, arguments, invocation):
        app, replaces, icon, summary, body, actions, hints, expires = arguments
        identity = replaces if replaces != 0 else self._next_id
        if replaces == 0:
            self._next_id += 1
        with self._lock:
            self.calls.append(dict(app=app, replaces=replaces, summary=summary, body=body,
                                   actions=list(actions), hints=hints, expires=expires, id=identity))

        def reply():
            invocation.return_value(GLib.Variant("(u)", (identity,)))
            if actions and self.answer_last == "close":
                connection.emit_signal(None, "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", "NotificationClosed",
                                       GLib.Variant("(uu)", (identity, 2)))
            elif actions and self.answer_last:
                connection.emit_signal(None, "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", "ActivationToken",
                                       GLib.Variant("(us)", (identity, "token-%d" % identity)))
                connection.emit_signal(None, "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", "ActionInvoked",
                                       GLib.Variant("(us)", (identity, self.answer_last)))
            return GLib.SOURCE_REMOVE

        if self.reply_delay_ms:
            GLib.timeout_add(self.reply_delay_ms, reply)
        else:
            reply()


class FileManagerStandIn:
    """org.freedesktop.FileManager1 on `bus`, recording ShowFolders."""

    def __init__(self, bus):
        self.shown = []
        info = Gio.DBusNodeInfo.new_for_xml(FILE_MANAGER_XML).interfaces[0]
        bus.connection.register_object("/org/freedesktop/FileManager1", info, self._method, None, None)
        bus.own("org.freedesktop.FileManager1")

    def _method(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "ShowFolders":
            self.shown.append(parameters.unpack()[0])
        invocation.return_value(None)


def run_to_end(argv, env, feed=None, timeout=60):
    """Runs argv, `feed(stdin)` writing its standard input from a thread of
    its own; returns dict(status, out, err)."""
    process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE if feed else subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    feeder = None
    if feed is not None:
        # The feeder alone writes to standard input and closes it.
        stdin, process.stdin = process.stdin, None
        feeder = threading.Thread(target=feed, args=(stdin,))
        feeder.start()
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        err += b"\n(killed: no end within %d s)" % timeout
    if feeder is not None:
        feeder.join()
    return dict(status=process.returncode, out=out.decode(errors="replace"),
                err=err.decode(errors="replace"))


def run_while_serving(argv, env, feed=None, timeout=60):
    """Runs argv to its end while this thread's main loop serves the bus;
    `feed(stdin)` writes standard input, from a thread of its own.
    Returns (status, stdout, stderr)."""
    loop = GLib.MainLoop()
    result = {}

    def run():
        try:
            result.update(run_to_end(argv, env, feed, timeout))
        finally:
            GLib.idle_add(loop.quit)

    worker = threading.Thread(target=run)
    worker.start()
    loop.run()
    worker.join()
    return result["status"], result["out"], result["err"]


def main():
    """Runs the tests of the calling module; exits SKIPPED when every test
    skipped, so that CTest says so."""
    program = unittest.main(exit=False, verbosity=2)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        sys.exit(SKIPPED)
    sys.exit(0)


class TempFolderCase(unittest.TestCase):
    """A fresh folder for each test, removed afterwards."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="inbox-import-desktop.")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def write(self, name, data):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        return path
