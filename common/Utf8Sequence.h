// SPDX-License-Identifier: MIT
// One UTF-8 sequence read as the Unicode standard reads it: a well-formed
// sequence whole, or else its maximal ill-formed subpart, so that text
// that is not UTF-8 is taken a byte or a cut-short sequence at a time.
// The add-on cuts inbox names at character boundaries with it, inbox-list
// shows attribute text with it.
#ifndef COMMON_UTF8_SEQUENCE_H
#define COMMON_UTF8_SEQUENCE_H

#include <cstddef>

struct Utf8Sequence {
  char32_t codePoint;  // when valid
  size_t length;       // the bytes taken, at least 1
  bool valid;
};

// The sequence that begins at `text`, `available` (at least 1) bytes being
// readable there.
inline Utf8Sequence ReadUtf8Sequence(const unsigned char* text, size_t available) {
  const unsigned char lead = text[0];
  if (lead < 0x80) return {lead, 1, true};
  size_t following;
  char32_t codePoint;
  // The second byte's range is narrower after some leads: that is what
  // rules out overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    following = 1;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    following = 2;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    following = 3;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};
  }
  size_t length = 1;
  for (size_t i = 0; i < following; ++i, ++length) {
    if (length >= available) return {0, length, false};
    const unsigned char next = text[length];
    if (next < low || next > high) return {0, length, false};
    low = 0x80;
    high = 0xBF;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return {codePoint, length, true};
}

#endif  // COMMON_UTF8_SEQUENCE_H
