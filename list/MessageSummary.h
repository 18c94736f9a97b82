// SPDX-License-Identifier: MIT
// The values of a message that the listing shows, sorts and filters by.
#ifndef LIST_MESSAGE_SUMMARY_H
#define LIST_MESSAGE_SUMMARY_H

#include <cstdint>
#include <string_view>

#include "list/MessageFile.h"

struct MessageSummary {
  // The file type is text/x-email, or it could not be read and the file
  // may be a message.
  bool mayBeMail = false;
  bool hasWhen = false;
  int32_t when = 0;  // MAIL:when, seconds since the epoch
  bool hasAttachment = false;
  // Views into the file's values; empty when missing or not strings.
  std::string_view status;
  std::string_view sender;  // MAIL:name, or MAIL:from when that is empty
  std::string_view from;
  std::string_view to;
  std::string_view subject;
};

// What `file` says of itself; valid while `file` is unchanged.
MessageSummary Summarize(const MessageFile& file);

#endif  // LIST_MESSAGE_SUMMARY_H
