#include "FullTransfer.h"

#include <unistd.h>

#include <cerrno>

ssize_t ReadFully(int fd, void* buffer, size_t size) {
  char* bytes = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : LastErrorStatus();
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
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastErrorStatus();
    if (n == 0) return StatusFromErrno(EIO);
    *written += static_cast<size_t>(n);
  }
  return B_OK;
}
