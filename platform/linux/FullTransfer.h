// Reading and writing a descriptor until the whole count is done, since
// one call may move fewer bytes than asked.
#ifndef PLATFORM_FULL_TRANSFER_H
#define PLATFORM_FULL_TRANSFER_H

#include <sys/types.h>

#include <cstddef>

#include "SupportDefs.h"

// Reads until `size` bytes are read or the file ends. Returns the count
// read, or a negative status when an error came before any byte.
[[nodiscard]] ssize_t ReadFully(int fd, void* buffer, size_t size);
// Writes until all `size` bytes are written. B_OK then; otherwise the
// error that stopped the writing (EIO for a file system that took no more
// without saying why), `*written` bytes in.
[[nodiscard]] status_t WriteFully(int fd, const void* buffer, size_t size, size_t* written);

#endif  // PLATFORM_FULL_TRANSFER_H
