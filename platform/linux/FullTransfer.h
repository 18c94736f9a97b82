// SPDX-License-Identifier: MIT
// Reading and writing a descriptor as a careful program does: a call cut
// short by a signal is made again, one that finds a descriptor set not to
// wait (standard input or output left so by whoever gave them) waits for
// it to be ready, and one call may move fewer bytes than asked. The
// storage classes, the host and the tools all read and write this way.
#ifndef PLATFORM_FULL_TRANSFER_H
#define PLATFORM_FULL_TRANSFER_H

#include <sys/types.h>

#include <cstddef>

#include "platform/SupportDefs.h"

// Reads once, up to `size` bytes: how many were read, 0 at the end, or a
// negative status.
[[nodiscard]] ssize_t ReadSome(int fd, void* buffer, size_t size);
// Reads until `size` bytes are read or the file ends. Returns the count
// read, or a negative status when an error came before any byte.
[[nodiscard]] ssize_t ReadFully(int fd, void* buffer, size_t size);
// Writes until all `size` bytes are written. B_OK then; otherwise the
// error that stopped the writing (EIO for a file system that took no more
// without saying why), `*written` bytes in.
[[nodiscard]] status_t WriteFully(int fd, const void* buffer, size_t size, size_t* written);

#endif  // PLATFORM_FULL_TRANSFER_H
