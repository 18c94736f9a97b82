# SPDX-License-Identifier: MIT
"""The inbox in GNOME Files (and Nemo).

"Import into inbox" in the context menu of a selection of files and folders
hands them to `inbox-import --desktop`. The columns "From", "Subject",
"When" and "Status", which a user adds in list view, show the mail
attributes of the inbox messages: files whose type (the attribute
BEOS:TYPE) is text/x-email.

An attribute NAME is the extended attribute "user.NAME", or, where the file
system would not hold it, the file "<folder>/.attributes/<file name>/NAME"
(with '/', '%' and a leading '.' of NAME written as %2F, %25 and %2E). Both
hold a 4-byte type code, then the value: a string with its NUL, or for
MAIL:when a signed 32-bit count of seconds in the machine's byte order.

The attributes are read with GIO's asynchronous calls (GIO shows extended
attributes "user.NAME" as "xattr::NAME", bytes outside printable ASCII as
\\xNN), whose answers come back on the main loop: a folder of many thousand
messages never holds the window up. Python threads would not do: the file
manager runs Python only while it calls in.
"""

import email.errors
import email.header
import os
import re
import sys
import time

import gi

try:
    gi.require_version("Nautilus", "4.0")
    from gi.repository import Nautilus as FileManager

    HAS_MENU_OF_ITS_OWN = True
except (ValueError, ImportError):
    # Nemo gives the menu item through its action file.
    gi.require_version("Nemo", "3.0")
    from gi.repository import Nemo as FileManager

    HAS_MENU_OF_ITS_OWN = False

from gi.repository import Gio, GLib, GObject  # noqa: E402

MAIL_TYPE = b"text/x-email"
SIDECAR_FOLDER = ".attributes"
ATTRIBUTES = ("BEOS:TYPE", "MAIL:from", "MAIL:subject", "MAIL:when", "MAIL:status")
QUERY = ",".join("xattr::" + name for name in ATTRIBUTES)
ESCAPED_BYTE = re.compile(rb"\\x([0-9a-fA-F]{2})")

# (column name, file attribute it shows, label, description)
COLUMNS = (
    ("InboxImport::from", "inbox_import_from", "From", "The sender of a mail message"),
    ("InboxImport::subject", "inbox_import_subject", "Subject", "The subject of a mail message"),
    ("InboxImport::when", "inbox_import_when", "When", "When a mail message was sent"),
    ("InboxImport::status", "inbox_import_status", "Status", "New, Read, Replied ... of a mail message"),
)


def sidecar_file_name(name):
    """The file name under which the sidecar keeps the attribute `name`."""
    encoded = []
    for i, c in enumerate(name):
        if c == "/":
            encoded.append("%2F")
        elif c == "%":
            encoded.append("%25")
        elif c == "." and i == 0:
            encoded.append("%2E")
        else:
            encoded.append(c)
    return "".join(encoded)


def sidecar_path(path, name):
    folder, file_name = os.path.split(path)
    return os.path.join(folder, SIDECAR_FOLDER, file_name, sidecar_file_name(name))


def unescaped(text):
    """The bytes of an extended attribute as GIO shows them."""
    return ESCAPED_BYTE.sub(lambda m: bytes([int(m.group(1), 16)]), text.encode("utf-8", "surrogateescape"))


def string_value(stored, type_code=b"CSTR"):
    """The text of a stored string attribute, or '' when it is none."""
    if stored is None or stored[:4] != type_code:
        return ""
    raw = stored[4:].split(b"\0", 1)[0]
    return shown_text(raw)


def shown_text(raw):
    """Header bytes as one line a column can show: encoded words decoded,
    bytes that are no UTF-8 and control characters replaced."""
    text = raw.decode("utf-8", errors="replace")
    if "=?" in text:
        try:
            text = str(email.header.make_header(email.header.decode_header(text)))
        except (ValueError, LookupError, UnicodeError, email.errors.HeaderParseError):
            pass
    return "".join(c if c.isprintable() else "\ufffd" if c not in "\t\r\n" else " " for c in text)


def when_value(stored):
    """The local date and time of a stored MAIL:when, or ''."""
    if stored is None or stored[:4] != b"TIME" or len(stored) < 8:
        return ""
    seconds = int.from_bytes(stored[4:8], sys.byteorder, signed=True)
    try:
        return time.strftime("%Y-%m-%d %H:%M", time.localtime(seconds))
    except (OverflowError, OSError, ValueError):
        return ""


def is_mail(stored_type):
    return stored_type is not None and stored_type[:4] == b"MIMS" and stored_type[4:].split(b"\0", 1)[0] == MAIL_TYPE


def columns_of(stored):
    """The column values, from the stored bytes of each attribute."""
    return {
        "inbox_import_from": string_value(stored.get("MAIL:from")),
        "inbox_import_subject": string_value(stored.get("MAIL:subject")),
        "inbox_import_when": when_value(stored.get("MAIL:when")),
        "inbox_import_status": string_value(stored.get("MAIL:status")),
    }


class AttributeReading:
    """Reads the attributes of one file, each from its extended attribute
    or else its sidecar file, and calls done(values) on the main loop:
    {} for a file that is no mail message."""

    def __init__(self, path, done):
        self._path = path
        self._done = done
        self._stored = {}
        self._missing = []

    def start(self):
        Gio.File.new_for_path(self._path).query_info_async(
            QUERY, Gio.FileQueryInfoFlags.NOFOLLOW_SYMLINKS, GLib.PRIORITY_LOW, None, self._got_info)

    def _got_info(self, source, result):
        try:
            info = source.query_info_finish(result)
        except GLib.Error:
            self._done({})
            return
        for name in ATTRIBUTES:
            if info.has_attribute("xattr::" + name):
                self._stored[name] = unescaped(info.get_attribute_string("xattr::" + name))
            else:
                self._missing.append(name)
        self._next_from_sidecar()

    def _next_from_sidecar(self):
        if "BEOS:TYPE" in self._stored and not is_mail(self._stored["BEOS:TYPE"]):
            self._done({})
        elif not self._missing:
            self._done(columns_of(self._stored) if is_mail(self._stored.get("BEOS:TYPE")) else {})
        else:
            name = self._missing.pop(0)
            Gio.File.new_for_path(sidecar_path(self._path, name)).load_contents_async(
                None, self._got_sidecar, name)

    def _got_sidecar(self, source, result, name):
        try:
            _, contents, _ = source.load_contents_finish(result)
            self._stored[name] = contents
        except GLib.Error:
            pass  # not there either: the attribute is absent
        self._next_from_sidecar()


def local_path(file_info):
    location = file_info.get_location()
    return location.get_path() if location is not None else None


class InboxColumns(GObject.GObject, FileManager.ColumnProvider, FileManager.InfoProvider):
    def get_columns(self):
        return [
            FileManager.Column(name=name, attribute=attribute, label=label, description=description)
            for name, attribute, label, description in COLUMNS
        ]

    def update_file_info_full(self, provider, handle, closure, file_info):
        path = local_path(file_info)
        if path is None or file_info.is_directory():
            return FileManager.OperationResult.COMPLETE

        def done(values):
            for attribute, value in values.items():
                file_info.add_string_attribute(attribute, value)
            FileManager.info_provider_update_complete_invoke(
                closure, provider, handle, FileManager.OperationResult.COMPLETE)

        AttributeReading(path, done).start()
        return FileManager.OperationResult.IN_PROGRESS

    def cancel_update(self, provider, handle):
        # The handle a Python extension is given tells no request from
        # another, so none is stopped: a read is short, its values belong
        # to its own file whenever they come, and the file manager passes
        # over an answer it no longer waits for.
        pass


def import_into_inbox(paths):
    """Starts `inbox-import --desktop` on the paths; it reports through
    notifications, and is reaped when it ends."""
    argv = ["inbox-import", "--desktop", "--"] + paths
    try:
        pid, _, _, _ = GLib.spawn_async(
            argv, flags=GLib.SpawnFlags.SEARCH_PATH | GLib.SpawnFlags.DO_NOT_REAP_CHILD
        )
    except GLib.Error as error:
        print("inbox-import: cannot start inbox-import:", error.message, file=sys.stderr)
        return
    GLib.child_watch_add(GLib.PRIORITY_DEFAULT, pid, lambda pid, status: GLib.spawn_close_pid(pid))


if HAS_MENU_OF_ITS_OWN:

    class InboxImportMenu(GObject.GObject, FileManager.MenuProvider):
        def get_file_items(self, files):
            paths = [local_path(f) for f in files]
            if not paths or None in paths:
                return []
            item = FileManager.MenuItem(
                name="InboxImport::import",
                label="Import into inbox",
                tip="Turn the selected mail messages, mailboxes and folders into inbox messages",
                icon="mail-message-new",
            )
            item.connect("activate", lambda _item: import_into_inbox(paths))
            return [item]
