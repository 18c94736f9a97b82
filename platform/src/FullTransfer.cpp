// SPDX-License-Identifier: MIT
#include "platform/linux/FullTransfer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// After a call failed with `error`: whether to make it again, having
// waited for the descriptor to be ready when it was set not to wait.
bool TryAgain(int fd, int error, short readiness) {
  if (error == EINTR) return true;
  if (error != EAGAIN) return false;
  struct pollfd ready = {fd, readiness, 0};
  return ::poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

}  // namespace

ssize_t ReadSome(int fd, void* buffer, size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return got;
    if (!TryAgain(fd, errno, POLLIN)) return LastErrorStatus();
  }
}

ssize_t ReadFully(int fd, void* buffer, size_t size) {
  char* bytes = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ReadSome(fd, bytes + done, size - done);
    if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : n;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

status_t WriteFully(int fd, const void* buffer, size_t size, size_t* written) {
  const char* bytes = static_cast<const char*>(buffer);
  *written = 0;
  while (*written < size) {
    const ssize_t n = ::write(fd, bytes + *written, size - *written);
    if (n < 0 && TryAgain(fd, errno, POLLOUT)) continue;
    if (n < 0) return LastErrorStatus();
    if (n == 0) return StatusFromErrno(EIO);
    *written += static_cast<size_t>(n);
  }
  return B_OK;
}
