#include "FullTransfer.h"

#include <unistd.h>

#include <cerrno>

namespace {

template <typename Buffer, typename Call>
ssize_t TransferFully(int fd, Buffer* bytes, size_t size, Call call) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = call(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : LastErrorStatus();
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

ssize_t ReadFully(int fd, void* buffer, size_t size) {
  return TransferFully(fd, static_cast<char*>(buffer), size, ::read);
}

ssize_t WriteFully(int fd, const void* buffer, size_t size) {
  return TransferFully(fd, static_cast<const char*>(buffer), size, ::write);
}
