// SPDX-License-Identifier: MIT
#include "FirstLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "FileDescriptor.h"

bool BeginsWithFromLine(const std::string& path) {
  static const char kSeparator[] = "From ";
  constexpr size_t kLength = sizeof(kSeparator) - 1;
  // Not blocking: a named pipe is opened without waiting for a writer.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st;
  if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char start[kLength];
  return ::pread(file.Get(), start, kLength, 0) == static_cast<ssize_t>(kLength) &&
         std::memcmp(start, kSeparator, kLength) == 0;
}
