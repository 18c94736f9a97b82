// SPDX-License-Identifier: MIT
// The flags a mail program kept for a message, as --keep-flags reads them:
// from a maildir file's name, or from an mbox message's Status and
// X-Status header lines; and the one "MAIL:status" word they come to.
#ifndef HOST_KNOWN_MAIL_FLAGS_H
#define HOST_KNOWN_MAIL_FLAGS_H

#include <string>
#include <string_view>

struct MailFlags {
  bool seen = false;
  bool replied = false;
  bool flagged = false;
  bool trashed = false;
};

// The flags of a maildir file named `fileName`: the letters after its
// last ":2," (S seen, R replied, F flagged, T trashed; others, and
// lowercase letters, which are a program's own, mean nothing here). None
// without a ":2,".
MailFlags FlagsOfMaildirName(std::string_view fileName);

// The flags of an mbox message from the values of its "Status:" line (R
// read; O, old, is not read) and its "X-Status:" line (A answered, F
// flagged, D deleted).
MailFlags FlagsOfMboxStatus(std::string_view status, std::string_view xStatus);

// The values of the first "Status:" and "X-Status:" lines (any letter case)
// of the header block that begins `text`, which ends at its first empty
// line; "" for a line it lacks.
struct StatusLines {
  std::string status;
  std::string xStatus;
};
StatusLines StatusLinesOf(std::string_view text);

// The header block of the message file open as `fd`, read with pread from
// its start up to its first empty line, or `limit` bytes at most.
std::string HeaderBlockOf(int fd, size_t limit);

// One word for "MAIL:status", the first that holds of: "Trashed",
// "Replied", "Read", "Flagged"; "New" for none, as the add-on writes.
const char* StatusWord(const MailFlags& flags);

#endif  // HOST_KNOWN_MAIL_FLAGS_H
