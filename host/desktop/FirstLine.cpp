// SPDX-License-Identifier: MIT
#include "FirstLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileDescriptor.h"
#include "MailFirstLine.h"

bool BeginsWithFromLine(const std::string& path) {
  // Not blocking: a named pipe is opened without waiting for a writer.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st;
  if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char start[kEnvelopeLineStart.size()];
  const ssize_t got = ::pread(file.Get(), start, sizeof(start), 0);
  return got > 0 && IsFromEnvelopeLine(std::string_view(start, static_cast<size_t>(got)));
}
