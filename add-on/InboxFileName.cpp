// SPDX-License-Identifier: MIT
#include "add-on/InboxFileName.h"

#include <string>

#include "common/Utf8Sequence.h"

namespace {

// The longest prefix of `text` of at most `room` bytes that ends at a
// character boundary.
int32 FittingPrefix(const BString& text, int32 room) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.String());
  const int32 length = text.Length();
  int32 end = 0;
  while (end < length) {
    const int32 next = end + Utf8CharLength(bytes + end, length - end);
    // With room 245, a two-byte character starting at 244 would end at 246, so the prefix stops at
    // 244.
    if (next > room) break;
    end = next;
  }
  return end;
}

}  // namespace

int32 Utf8CharLength(const unsigned char* text, int32 available) {
  const Utf8Sequence sequence = ReadUtf8Sequence(text, static_cast<size_t>(available));
  // A broken byte counts as one, so the loop in FittingPrefix still moves on.
  return sequence.valid ? static_cast<int32>(sequence.length) : 1;
}

BString InboxFileName(const BString& name, int32 when) {
  BString suffix("_");
  suffix << when;
  BString part(name);
  part.ReplaceAll("/", "-");
  // Only the name is cut, never the time, so counting on still changes a long name: "_947504096"
  // leaves 245 bytes.
  const int32 room = kLongestFileName - suffix.Length();
  if (part.Length() > room) part.Truncate(FittingPrefix(part, room));
  part << suffix;
  return part;
}
