// SPDX-License-Identifier: MIT
// Attribute text as a terminal shows it: UTF-8 read one maximal
// ill-formed subsequence at a time, escapes, widths and cutting.
#include <gtest/gtest.h>

#include <string>

#include "common/DisplayText.h"
#include "tests/support/InboxListSupport.h"

namespace {

// GoogleTest makes a new fixture for each test, so the tables are set up before the test's body
// runs and given back after it, also when an assertion ends the test early.
class DisplayTextTest : public ::testing::Test {
 protected:
  const ScopedUtf8CharacterTables tables_;
};

struct DecodeCase {
  std::string bytes;
  char32_t codePoint;
  // The bytes used up. For ill-formed input it says how far to move before decoding again:
  // "\xE2\x82\x41" gives 2, which leaves the 'A' to be read as itself, while "\xF0\x80\x80\x41"
  // gives 1, as \x80 cannot follow \xF0.
  size_t length;
  // Needed beside the code point, because text may hold a well-formed replacement character of its
  // own.
  bool valid;
};

// The examples of the Unicode standard's table of maximal subparts and
// the edges of each lead byte's second-byte range.
const DecodeCase kDecodeCases[] = {
    {"A", 'A', 1, true},
    {"\xC3\xA9", 0xE9, 2, true},
    {"\xE2\x82\xAC", 0x20AC, 3, true},
    {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
    {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
    {"\xED\x9F\xBF", 0xD7FF, 3, true},
    {"\x80", kReplacementCharacter, 1, false},
    {"\xBF\x80", kReplacementCharacter, 1, false},
    {"\xC0\xAF", kReplacementCharacter, 1, false},
    {"\xC1\xBF", kReplacementCharacter, 1, false},
    {"\xC2", kReplacementCharacter, 1, false},
    {"\xC2\x41", kReplacementCharacter, 1, false},
    {"\xE0\x80\x80", kReplacementCharacter, 1, false},
    {"\xE0\xA0", kReplacementCharacter, 2, false},
    {"\xE2\x82\x41", kReplacementCharacter, 2, false},
    {"\xED\xA0\x80", kReplacementCharacter, 1, false},
    {"\xF0\x80\x80\x41", kReplacementCharacter, 1, false},
    {"\xF0\x9F\x98", kReplacementCharacter, 3, false},
    {"\xF1\x80\x80\xC0", kReplacementCharacter, 3, false},
    {"\xF4\x90\x80\x80", kReplacementCharacter, 1, false},
    {"\xF5\x80", kReplacementCharacter, 1, false},
    {"\xFF", kReplacementCharacter, 1, false},
};

TEST_F(DisplayTextTest, DecodesOneCharacterOrOneMaximalIllFormedSubsequence) {
  for (const DecodeCase& c : kDecodeCases) {
    const DecodedChar decoded = DecodeUtf8(c.bytes, 0);
    EXPECT_EQ(decoded.codePoint, c.codePoint) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded.length, c.length) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded.valid, c.valid) << ::testing::PrintToString(c.bytes);
  }
}

struct ShownCase {
  std::string text;
  size_t maxColumns;
  std::string shown;
  // Terminal columns, not bytes: "e\xCC\x81" is three bytes in one column, and an escape counts
  // each character it is written with, so a tab shown as "\\t" counts 2.
  size_t columns;
};

// Must stay above kShownCases, whose rows are built from it; objects in one source file are
// initialized in the order they are defined.
const std::string kFffd = "\xEF\xBF\xBD";

// Cutting never splits a character or an escape. "ab\tc" in 3 columns gives "ab", since the escape
// would need columns 3 and 4, and the "c" behind it is not pulled forward to fill the gap. In 4
// columns the escape just fits.
const ShownCase kShownCases[] = {
    {"plain text", kNoColumnLimit, "plain text", 10},
    {"tab\there\r\n", kNoColumnLimit, "tab\\there\\r\\n", 13},
    {"bell\a del\x7F nul", kNoColumnLimit, "bell\\x07 del\\x7F nul", 20},
    {std::string("a\0b", 3), kNoColumnLimit, "a\\x00b", 6},
    {"back\\slash", kNoColumnLimit, "back\\\\slash", 11},
    {"\xC2\x85next line", kNoColumnLimit, "\\u0085next line", 15},
    {"\x1B[2J", kNoColumnLimit, "\\x1B[2J", 7},
    // An unassigned character has no width and is shown by its number.
    {"\xF3\xA0\x80\x80", kNoColumnLimit, "\\U000E0000", 10},
    {"caf\xE9!", kNoColumnLimit, "caf" + kFffd + "!", 5},
    {"\xF0\x80\x80\x41", kNoColumnLimit, kFffd + kFffd + kFffd + "A", 4},
    {"\xE2\x82", kNoColumnLimit, kFffd, 1},
    {"\xE6\x97\xA5\xE6\x9C\xAC", kNoColumnLimit, "\xE6\x97\xA5\xE6\x9C\xAC", 4},
    {"\xE6\x97\xA5\xE6\x9C\xAC", 3, "\xE6\x97\xA5", 2},
    {"\xE6\x97\xA5\xE6\x9C\xAC", 1, "", 0},
    {"ab\tc", 3, "ab", 2},
    {"ab\tc", 4, "ab\\t", 4},
    {"e\xCC\x81", 1, "e\xCC\x81", 1},
    {"abc", 0, "", 0},
    {"", 5, "", 0},
};

TEST_F(DisplayTextTest, ShowsWhatWouldActOnTheTerminalEscapedAndCutsAtCharacters) {
  for (const ShownCase& c : kShownCases) {
    // The "<" shows that the text is added behind what the string already holds.
    std::string out = "<";
    EXPECT_EQ(AppendShown(c.text, c.maxColumns, &out), c.columns)
        << ::testing::PrintToString(c.text);
    EXPECT_EQ(out, "<" + c.shown) << ::testing::PrintToString(c.text);
    // ShownWidth takes no limit, so it can be compared only where nothing was cut.
    if (c.maxColumns == kNoColumnLimit) {
      EXPECT_EQ(ShownWidth(c.text), c.columns) << ::testing::PrintToString(c.text);
    }
  }
}

TEST_F(DisplayTextTest, EveryByteStringShowsAsValidUtf8WithoutControls) {
  // Every pair of bytes around a fixed middle: no byte sequence gets
  // through as ill-formed UTF-8 or as a control character.
  for (int first = 0; first < 256; ++first) {
    // Steps of 3 from 0 to 255 give 86 values, so 256 * 86 = 22016 strings are tried.
    for (int second = 0; second < 256; second += 3) {
      // \xA0 may follow lead bytes such as \xC2 and \xE0 but not \xED or \xF4, so both whole and
      // broken sequences arise.
      const std::string text = {static_cast<char>(first), '\xA0', static_cast<char>(second)};
      std::string shown;
      AppendShown(text, kNoColumnLimit, &shown);
      for (size_t at = 0; at < shown.size();) {
        const DecodedChar c = DecodeUtf8(shown, at);
        ASSERT_TRUE(c.valid) << ::testing::PrintToString(text);
        // The controls below 0x20, then DEL and the range 0x80 to 0x9F, which UTF-8 writes as two
        // bytes.
        ASSERT_FALSE(c.codePoint < 0x20 || (c.codePoint >= 0x7F && c.codePoint < 0xA0))
            << ::testing::PrintToString(text);
        at += c.length;
      }
    }
  }
}

}  // namespace
