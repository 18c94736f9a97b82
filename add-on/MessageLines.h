// SPDX-License-Identifier: MIT
// The lines of a message's text, as mail readers take them: a line ends at
// a line feed or at the end of the text, and a carriage return right
// before that end is part of the line end, so that a text with line feeds
// alone reads as its CR LF twin. The header block is the lines before the
// first empty one.
#ifndef ADDON_MESSAGE_LINES_H
#define ADDON_MESSAGE_LINES_H

#include <cstring>

#include "platform/SupportDefs.h"

struct MessageLine {
  int32 start = 0;  // offset of the line's first byte
  int32 end = 0;    // offset just past its last byte, the line end left out
  int32 next = 0;   // offset of the next line's first byte

  int32 Length() const { return end - start; }
  bool Empty() const { return end == start; }
};

// The line that starts at `start` of the `length` bytes at `text`; false
// when `start` is the end of the text, where no line begins.
inline bool LineAt(const char* text, int32 length, int32 start, MessageLine* line) {
  if (start >= length) return false;
  const void* feed = std::memchr(text + start, '\n', static_cast<size_t>(length - start));
  const int32 stop =
      feed != nullptr ? static_cast<int32>(static_cast<const char*>(feed) - text) : length;
  line->start = start;
  line->next = feed != nullptr ? stop + 1 : length;
  line->end = stop > start && text[stop - 1] == '\r' ? stop - 1 : stop;
  return true;
}

// The line that starts at `start` when it belongs to the header block;
// false at the empty line that ends the block and at the end of the text.
inline bool HeaderLineAt(const char* text, int32 length, int32 start, MessageLine* line) {
  return LineAt(text, length, start, line) && !line->Empty();
}

#endif  // ADDON_MESSAGE_LINES_H
