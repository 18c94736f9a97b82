// SPDX-License-Identifier: MIT
#include "host/known/MailFlags.h"

#include <errno.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr std::string_view kMaildirInfo = ":2,";

bool Has(std::string_view letters, char letter) {
  return letters.find(letter) != std::string_view::npos;
}

// Whether the header line `line` is of the field `field` (given with its
// colon, lowercase); its value, without the blanks around it, goes to
// `*value` when it is.
bool FieldValue(std::string_view line, std::string_view field, std::string* value) {
  if (line.size() < field.size() || ::strncasecmp(line.data(), field.data(), field.size()) != 0)
    return false;
  std::string_view rest = line.substr(field.size());
  const size_t first = rest.find_first_not_of(" \t");
  rest = first == std::string_view::npos ? std::string_view() : rest.substr(first);
  const size_t last = rest.find_last_not_of(" \t\r");
  *value = std::string(rest.substr(0, last == std::string_view::npos ? 0 : last + 1));
  return true;
}

// Where the header block of `text` ends: at its first empty line, LF or
// CR LF, searched from `from`; npos while there is none.
size_t EmptyLineAfter(std::string_view text, size_t from) {
  for (size_t at = text.find('\n', from); at != std::string_view::npos;
       at = text.find('\n', at + 1)) {
    const size_t next = at + 1;
    if (next < text.size() && text[next] == '\n') return next;
    if (next + 1 < text.size() && text[next] == '\r' && text[next + 1] == '\n') return next;
  }
  return std::string_view::npos;
}

}  // namespace

MailFlags FlagsOfMaildirName(std::string_view fileName) {
  MailFlags flags;
  const size_t info = fileName.rfind(kMaildirInfo);
  if (info == std::string_view::npos) return flags;
  const std::string_view letters = fileName.substr(info + kMaildirInfo.size());
  flags.seen = Has(letters, 'S');
  flags.replied = Has(letters, 'R');
  flags.flagged = Has(letters, 'F');
  flags.trashed = Has(letters, 'T');
  return flags;
}

MailFlags FlagsOfMboxStatus(std::string_view status, std::string_view xStatus) {
  MailFlags flags;
  flags.seen = Has(status, 'R');
  flags.replied = Has(xStatus, 'A');
  flags.flagged = Has(xStatus, 'F');
  flags.trashed = Has(xStatus, 'D');
  return flags;
}

StatusLines StatusLinesOf(std::string_view text) {
  StatusLines lines;
  bool status = false;
  bool xStatus = false;
  for (size_t at = 0; at < text.size() && !(status && xStatus);) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (line.empty() || line == "\r") break;  // the end of the header block
    if (!status) status = FieldValue(line, "status:", &lines.status);
    if (!xStatus) xStatus = FieldValue(line, "x-status:", &lines.xStatus);
    at = end + 1;
  }
  return lines;
}

std::string HeaderBlockOf(int fd, size_t limit) {
  std::string text;
  constexpr size_t kChunk = 1 << 14;
  while (text.size() < limit) {
    const size_t before = text.size();
    text.resize(before + std::min(kChunk, limit - before));
    const ssize_t got = ::pread(fd, &text[before], text.size() - before, before);
    if (got < 0 && errno == EINTR) {
      text.resize(before);
      continue;
    }
    text.resize(before + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got <= 0) break;
    // A line end may have come in the chunk before.
    const size_t end = EmptyLineAfter(text, before > 2 ? before - 2 : 0);
    if (end != std::string::npos) {
      text.resize(end);
      break;
    }
  }
  return text;
}

const char* StatusWord(const MailFlags& flags) {
  if (flags.trashed) return "Trashed";
  if (flags.replied) return "Replied";
  if (flags.seen) return "Read";
  if (flags.flagged) return "Flagged";
  return "New";
}
