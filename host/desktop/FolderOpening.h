// SPDX-License-Identifier: MIT
// Showing a folder in the file manager the user chose.
#ifndef HOST_DESKTOP_FOLDER_OPENING_H
#define HOST_DESKTOP_FOLDER_OPENING_H

#include <gio/gio.h>

#include <string>

// Opens `folder` in the first of: the user's default application for
// folders (inode/directory), a file manager already running on `bus`
// (org.freedesktop.FileManager1, never started for this: several file
// managers offer that name, and the one the bus would start need not be
// the user's), and xdg-open. `activationToken` (may be empty) is the
// token the notification server gave with the click, handed to the
// application so that its window may come to the front. False when none
// of them could be started.
bool OpenFolder(GDBusConnection* bus, const std::string& folder,
                const std::string& activationToken);

#endif  // HOST_DESKTOP_FOLDER_OPENING_H
