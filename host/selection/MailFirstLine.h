// SPDX-License-Identifier: MIT
// What the first line of a file says it is: the envelope line of an mbox,
// the first header line of a message, or neither. Each test takes the
// beginning of the file, as far as it is at hand; a line end in it, and
// whatever follows, is not looked at. The one place that tells mail by its
// first line: the look at a source before it is read (FirstLineOf), and
// the scan of a source as it is read (HintScan), both come here.
#ifndef HOST_SELECTION_MAIL_FIRST_LINE_H
#define HOST_SELECTION_MAIL_FIRST_LINE_H

#include <cstddef>
#include <string_view>

// The start of an mbox's envelope line, which every message of an mbox
// begins with.
constexpr std::string_view kEnvelopeLineStart = "From ";

// As much of a file's beginning as the tests below need to answer for
// any line they could call a header line: a field name may take a whole
// line of 998 bytes, the colon the last.
constexpr size_t kFirstLineLookLength = 1000;

// True when `start` begins with an mbox envelope line ("From ", letter
// case as written): the file is an mbox, or a message kept with its
// envelope (as `git format-patch` and list archives write them).
bool IsFromEnvelopeLine(std::string_view start);

// True when `start` begins with a header line: a field name of one or
// more printable characters other than ':' and space (US-ASCII 33 to 126),
// then ':'. False when the colon lies beyond the bytes given.
bool IsHeaderLine(std::string_view start);

// What a file's first line says it is.
enum class FirstLine {
  kEnvelopeLine,  // an mbox's "From " line
  kHeaderLine,    // a message's first header line
  kNoMail,        // neither
  kEmpty,         // the file holds nothing
  kUnread,        // its beginning could not be read
};

// The answer for a beginning of `start` (up to kFirstLineLookLength bytes,
// or the whole file when shorter).
FirstLine FirstLineOf(std::string_view start);

// Whether a file with that first line is mail (a message, or an mbox).
inline bool IsMail(FirstLine line) {
  return line == FirstLine::kEnvelopeLine || line == FirstLine::kHeaderLine;
}

// The words of the report for a file left out as no mail, by its first
// line (kNoMail or kEmpty).
const char* NoMailReason(FirstLine line);

#endif  // HOST_SELECTION_MAIL_FIRST_LINE_H
