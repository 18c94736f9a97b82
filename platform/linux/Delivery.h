// SPDX-License-Identifier: MIT
// How new files reach their names. A file made with B_CREATE_UNNAMED
// appears under its name only once it is whole (BFile::Publish); these
// settings say whether that survives a power cut too.
#ifndef PLATFORM_DELIVERY_H
#define PLATFORM_DELIVERY_H

#include "platform/SupportDefs.h"

// With `sync`, each file and the attributes kept beside it are flushed to
// the device before the file gets its name, so that after a power cut it
// is there whole or not at all; the names themselves are made durable by
// SyncDeliveredFolders. Off by default: the operating system writes in its
// own time.
void SetSyncDelivery(bool sync);
bool SyncDelivery();

// Flushes to the device every folder in which a file was given its name
// since the last call, while sync was on. B_OK when all are flushed (or
// there were none); otherwise the first failure, the rest still flushed.
[[nodiscard]] status_t SyncDeliveredFolders();

#endif  // PLATFORM_DELIVERY_H
