#include "InboxFileName.h"

#include <string>

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The longest prefix of `text` of at most `room` bytes that ends at a
// character boundary.
int32 FittingPrefix(const BString& text, int32 room) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.String());
  const int32 length = text.Length();
  int32 end = 0;
  while (end < length) {
    const int32 next = end + Utf8CharLength(bytes + end, length - end);
    if (next > room) break;
    end = next;
  }
  return end;
}

}  // namespace

int32 Utf8CharLength(const unsigned char* text, int32 available) {
  const unsigned char lead = text[0];
  int32 length = 1;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 1;
  }
  if (available < length) return 1;
  if (text[1] < low || text[1] > high) return 1;
  for (int32 i = 2; i < length; ++i)
    if (!IsContinuation(text[i])) return 1;
  return length;
}

BString InboxFileName(const BString& name, int32 when) {
  BString suffix("_");
  suffix << when;
  BString part(name);
  part.ReplaceAll("/", "-");
  const int32 room = kLongestFileName - suffix.Length();
  if (part.Length() > room) part.Truncate(FittingPrefix(part, room));
  part << suffix;
  return part;
}
