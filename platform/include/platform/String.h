// SPDX-License-Identifier: MIT
// BString: a byte string with the editing operations the mail converter
// uses. Offsets and lengths are byte counts held in 32 bits; a search that
// finds nothing answers -1. Every operation is linear in the length of the
// text it touches.
#ifndef PLATFORM_STRING_H
#define PLATFORM_STRING_H

#include <string>

#include "platform/SupportDefs.h"

class BString {
 public:
  BString() = default;
  BString(const char* text);  // NOLINT: implicit, as text literals are used
  BString(const char* text, int32 length);
  BString(const BString&) = default;
  BString(BString&&) noexcept = default;
  ~BString() = default;

  BString& operator=(const BString&) = default;
  BString& operator=(BString&&) noexcept = default;
  BString& operator=(const char* text);  // NULL makes the string empty

  // Makes the string the first `length` bytes at `text`.
  BString& SetTo(const char* text, int32 length);

  // For filling the string in place, as a read into it does: makes room
  // for `maxLength` bytes and a NUL after them, and answers where they go
  // (what the string held stays at the front, the rest is NUL bytes).
  // UnlockBuffer ends the filling: the string becomes the first `length`
  // bytes, or with -1 the bytes before the first NUL.
  char* LockBuffer(int32 maxLength);
  BString& UnlockBuffer(int32 length = -1);

  // The text, always NUL-terminated; "" when empty.
  const char* String() const { return text_.c_str(); }
  int32 Length() const { return static_cast<int32>(text_.size()); }
  // Characters of UTF-8 text: every byte that does not continue a
  // multi-byte sequence starts one.
  int32 CountChars() const;

  // Offset of the first occurrence of `text` at or after `fromOffset`, or
  // -1 when there is none (or `fromOffset` lies outside the string).
  int32 FindFirst(const char* text) const { return FindFirst(text, 0); }
  int32 FindFirst(const char* text, int32 fromOffset) const;
  // As FindFirst, ignoring the case of ASCII letters.
  int32 IFindFirst(const char* text) const;

  // 0 when the first `length` characters equal those of `text` ignoring
  // the case of ASCII letters, otherwise the sign of the first difference,
  // as strncasecmp answers.
  int ICompare(const char* text, int32 length) const;

  // Keeps the first `length` bytes; the flag only concerns memory.
  BString& Truncate(int32 length, bool lazy = true);
  // Deletes `length` bytes from `fromOffset`, clipped to the string.
  BString& Remove(int32 fromOffset, int32 length);
  // Deletes every byte that occurs in `set`.
  BString& RemoveSet(const char* set);
  BString& Prepend(const char* text);
  BString& operator+=(const char* text);
  BString& operator+=(char c);
  // Replaces every occurrence of `replaceThis` at or after `fromOffset`.
  BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
  // Makes `into` the `length` bytes at `fromOffset`, clipped to the string.
  BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;

  BString& operator<<(const char* text);
  BString& operator<<(const BString& text);
  BString& operator<<(char c);
  BString& operator<<(int32 value);  // signed decimal

  bool operator==(const BString& other) const { return text_ == other.text_; }
  bool operator!=(const BString& other) const { return text_ != other.text_; }
  bool operator==(const char* other) const;
  bool operator!=(const char* other) const { return !(*this == other); }

 private:
  std::string text_;
};

#endif  // PLATFORM_STRING_H
