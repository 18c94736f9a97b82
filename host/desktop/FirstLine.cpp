// SPDX-License-Identifier: MIT
#include "host/desktop/FirstLine.h"

#include <memory>

#include "host/selection/InputFile.h"
#include "host/selection/MailFirstLine.h"

bool BeginsWithFromLine(const std::string& path) {
  // InputFile looks at the node's kind before it opens it, so a named pipe
  // or a device is never opened here.
  std::unique_ptr<InputFile> file;
  if (InputFile::OpenFile(path, &file) != B_OK) return false;
  char start[kEnvelopeLineStart.size()];
  const ssize_t got = file->Read(start, sizeof(start));
  return got > 0 && IsFromEnvelopeLine(std::string_view(start, static_cast<size_t>(got)));
}
