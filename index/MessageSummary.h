// SPDX-License-Identifier: MIT
// The values of a message that the index keeps and the listing shows,
// sorts and queries by. Which values there are, and where each comes
// from, is said once, in ColumnTable.h.
#ifndef INDEX_MESSAGE_SUMMARY_H
#define INDEX_MESSAGE_SUMMARY_H

#include <cstdint>
#include <string_view>

#include "index/MessageContents.h"
#include "index/MessageFile.h"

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
  std::string_view cc;
  std::string_view subject;
  std::string_view messageId;  // MAIL:message-id, without its angle brackets
  // Views into the message's contents (MessageContents); empty when they
  // were not read.
  std::string_view inReplyTo;
  std::string_view references;  // message ids parted by spaces
  std::string_view textHash;    // TextHashOf the whole file
};

// What `file` says of itself, with what `contents` (may be null) holds;
// valid while both are unchanged.
MessageSummary Summarize(const MessageFile& file, const MessageContents* contents = nullptr);

#endif  // INDEX_MESSAGE_SUMMARY_H
