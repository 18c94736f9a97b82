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

Files are read on worker threads and the answers given back on the main
loop, so that a folder of many thousand messages never holds the window up.
"""

import email.errors
import email.header
import errno
import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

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

from gi.repository import GLib, GObject  # noqa: E402

MAIL_TYPE = b"text/x-email"
SIDECAR_FOLDER = ".attributes"
# No column shows more than this; a longer value is cut.
LONGEST_VALUE = 64 * 1024
# Reading threads: enough to keep a slow disk busy, few enough to leave
# the machine to the user.
READERS = 4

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


# Answers of getxattr that send the reader to the sidecar.
NOT_AN_XATTR = {errno.ENODATA, errno.ENOTSUP, errno.EOPNOTSUPP, errno.ENAMETOOLONG, errno.ERANGE}


def read_attribute(path, name):
    """The stored bytes (type code and value) of the attribute, or None."""
    try:
        return os.getxattr(path, "user." + name, follow_symlinks=False)
    except OSError as error:
        if error.errno not in NOT_AN_XATTR:
            return None
    folder, file_name = os.path.split(path)
    sidecar = os.path.join(folder, SIDECAR_FOLDER, file_name, sidecar_file_name(name))
    try:
        with open(sidecar, "rb") as stored:
            return stored.read(4 + LONGEST_VALUE)
    except OSError:
        return None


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


def mail_columns(path):
    """The column values of the file at `path`: {} unless it is a mail message."""
    file_type = read_attribute(path, "BEOS:TYPE")
    if file_type is None or file_type[:4] != b"MIMS" or file_type[4:].split(b"\0", 1)[0] != MAIL_TYPE:
        return {}
    return {
        "inbox_import_from": string_value(read_attribute(path, "MAIL:from")),
        "inbox_import_subject": string_value(read_attribute(path, "MAIL:subject")),
        "inbox_import_when": when_value(read_attribute(path, "MAIL:when")),
        "inbox_import_status": string_value(read_attribute(path, "MAIL:status")),
    }


def local_path(file_info):
    location = file_info.get_location()
    return location.get_path() if location is not None else None


class InboxColumns(GObject.GObject, FileManager.ColumnProvider, FileManager.InfoProvider):
    def __init__(self):
        super().__init__()
        self._readers = ThreadPoolExecutor(max_workers=READERS, thread_name_prefix="inbox-import")
        # Requests the file manager took back, which must not be answered.
        self._cancelled = set()

    def get_columns(self):
        return [
            FileManager.Column(name=name, attribute=attribute, label=label, description=description)
            for name, attribute, label, description in COLUMNS
        ]

    def update_file_info_full(self, provider, handle, closure, file_info):
        path = local_path(file_info)
        if path is None or file_info.is_directory():
            return FileManager.OperationResult.COMPLETE
        reading = self._readers.submit(mail_columns, path)
        reading.add_done_callback(
            lambda done: GLib.idle_add(self._answer, provider, handle, closure, file_info, done)
        )
        return FileManager.OperationResult.IN_PROGRESS

    def cancel_update(self, provider, handle):
        self._cancelled.add(handle)

    def _answer(self, provider, handle, closure, file_info, reading):
        if handle in self._cancelled:
            self._cancelled.discard(handle)
            return GLib.SOURCE_REMOVE
        try:
            values = reading.result()
        except Exception as error:  # a file that vanished, say: no values
            print("inbox-import:", local_path(file_info), error, file=sys.stderr)
            values = {}
        for attribute, value in values.items():
            file_info.add_string_attribute(attribute, value)
        FileManager.info_provider_update_complete_invoke(
            closure, provider, handle, FileManager.OperationResult.COMPLETE
        )
        return GLib.SOURCE_REMOVE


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
