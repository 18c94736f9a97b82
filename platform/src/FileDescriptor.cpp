// SPDX-License-Identifier: MIT
#include "platform/FileDescriptor.h"

#include <unistd.h>

// Closes the old descriptor, unless it is given again to keep.
void FileDescriptor::Reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}
