// SPDX-License-Identifier: MIT
// The folders in which files got their names while sync was on, to be
// flushed before the run reports (Delivery.h).
#ifndef PLATFORM_DELIVERED_FOLDERS_H
#define PLATFORM_DELIVERED_FOLDERS_H

#include "platform/SupportDefs.h"

// Notes the folder (a descriptor of it, of any kind) for the next
// SyncDeliveredFolders. B_OK, or why it cannot be kept for flushing.
[[nodiscard]] status_t NoteDeliveredFolder(int folderFd);

// Flushes the folder to the device now, through a descriptor of its own.
[[nodiscard]] status_t SyncFolder(int folderFd);

#endif  // PLATFORM_DELIVERED_FOLDERS_H
