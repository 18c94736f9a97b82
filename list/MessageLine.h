// SPDX-License-Identifier: MIT
// The one line by which a message is listed:
//   STATUS   DATE              SENDER                SUBJECT @
// the status and sender in columns of their own, the date in the local
// time zone, and "@" at the end when the message has an attachment.
#ifndef LIST_MESSAGE_LINE_H
#define LIST_MESSAGE_LINE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/DisplayText.h"

struct LineFields {
  std::string_view status;
  bool hasWhen = false;
  int32_t when = 0;
  std::string_view sender;
  std::string_view subject;
  bool hasAttachment = false;
};

constexpr size_t kStatusColumns = 8;
constexpr size_t kDateColumns = 16;
constexpr size_t kSenderColumns = 22;
// What the subject is given before the sender column is narrowed for it.
constexpr size_t kSubjectColumns = 20;
constexpr char kAttachmentMark[] = " @";
// The date column of a message without a time of its own (0: no Date, or
// one that is no date), or with one before 1970.
constexpr char kNoDate[] = "-";

// The local date and time, "YYYY-MM-DD HH:MM".
std::string LocalDateText(int64_t when);

// The date column of a message: "" without MAIL:when, kNoDate for a time
// of 0 or less, else LocalDateText. The file managers' When column shows
// the same.
std::string DateColumnText(bool hasWhen, int32_t when);

// The columns of the sender in a line of `width` columns: without a limit
// (kNoColumnLimit) kSenderColumns or as many as `sender` takes; otherwise
// kSenderColumns,
// unless that leaves the subject fewer than kSubjectColumns; the sender
// then gives up columns to the subject, down to half of what the two
// share, so that the subject keeps a column down to about 40 columns.
size_t SenderColumns(size_t width, std::string_view sender = {});

// The line for the message, without its line feed or trailing spaces, its
// texts shown as AppendShown shows them, the status and the sender cut to
// their columns, a time of 0 or less shown as kNoDate. The line takes at
// most `width` columns (kNoColumnLimit for no limit): the subject is cut
// to make room for the attachment mark, and a line too narrow for the
// columns before the subject is cut where the width ends.
std::string FormatLine(const LineFields& fields, size_t width);

// The heading above the lines, fitted to `width` the same way; `first`
// heads the first column (the status, or a thread's count).
std::string FormatHeading(size_t width, const char* first = "STATUS");

#endif  // LIST_MESSAGE_LINE_H
