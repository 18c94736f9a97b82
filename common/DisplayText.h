// SPDX-License-Identifier: MIT
// Attribute text as a terminal shows it: bytes read as UTF-8, characters
// that would act on the terminal written as escapes, and the room each
// character takes counted in columns.
#ifndef COMMON_DISPLAY_TEXT_H
#define COMMON_DISPLAY_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr size_t kNoColumnLimit = static_cast<size_t>(-1);

// One character of a byte string read as UTF-8.
struct DecodedChar {
  char32_t codePoint;  // kReplacementCharacter where `valid` is false
  size_t length;       // the bytes taken, at least 1
  bool valid;
};

// Reads the character that starts at byte `at` (< text.size()). Bytes that
// are not UTF-8 are taken one maximal ill-formed subsequence at a time (the
// longest start of a well-formed sequence, or one byte), as the Unicode
// standard recommends, so each such stretch stands for one replacement
// character.
DecodedChar DecodeUtf8(std::string_view text, size_t at);

// Makes the character tables of the C library those of Unicode (a UTF-8
// locale) when the user's own locale is not UTF-8, so that widths can be
// told for every character. Call once, at start.
void UseUtf8CharacterTables();

// Appends `text` to `out` as it is shown, whatever the program's locale
// (the widths are those of Unicode): valid characters as they are;
// bytes that are not UTF-8 as U+FFFD, one for each maximal ill-formed
// subsequence; a backslash as "\\"; tab, line feed and carriage return as
// "\t", "\n", "\r"; other C0 controls and DEL as "\xHH"; C1 controls and
// characters without a width as "\uHHHH" (or "\UHHHHHHHH"). Stops before
// the first character (or escape) that would take the columns used past
// `maxColumns`. Returns the columns used.
size_t AppendShown(std::string_view text, size_t maxColumns, std::string* out);

// The columns `text` takes once shown as AppendShown shows it.
size_t ShownWidth(std::string_view text);

// `text` whole as AppendShown shows it: what every program prints of a name
// or a value on standard error or to a terminal, so that no byte of it
// acts on the terminal and each stays on its line.
std::string ShownText(std::string_view text);

#endif  // COMMON_DISPLAY_TEXT_H
