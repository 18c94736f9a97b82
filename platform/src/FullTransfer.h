// Reading and writing a descriptor until the whole count is done, since
// one call may move fewer bytes than asked.
#ifndef PLATFORM_FULL_TRANSFER_H
#define PLATFORM_FULL_TRANSFER_H

#include <sys/types.h>

#include <cstddef>

#include "SupportDefs.h"

// Reads until `size` bytes are read or the file ends. Returns the count
// read, or a negative status when an error came before any byte.
ssize_t ReadFully(int fd, void* buffer, size_t size);
// Writes until all `size` bytes are written. Returns the count written
// (fewer when the file system refused the rest), or a negative status when
// an error came before any byte.
ssize_t WriteFully(int fd, const void* buffer, size_t size);

#endif  // PLATFORM_FULL_TRANSFER_H
