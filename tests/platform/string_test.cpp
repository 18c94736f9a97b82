// SPDX-License-Identifier: MIT
// BString: searching, comparing, editing and appending, with the exact
// results the mail parsing relies on (-1 for text not found, byte offsets,
// UTF-8 characters counted as one).
#include "platform/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace {

// Checks BString through tables of cases: a test builds a string from a row, runs one operation
// and compares the outcome with a literal, adding the row to the message so that a failure names
// its case. Case-blind search is also compared with NaiveIFind over random texts. The buffer,
// empty-string and copy tests go step by step instead, with later steps building on earlier ones.
// No state passes between tests.
TEST(StringTest, FindFirstGivesTheOffsetOrMinusOne) {
  struct Case {
    const char* text;
    const char* pattern;
    int32 from;  // -1: the form without an offset
    int32 expected;
  };
  // Results count from the start of the text, not from the offset: the second \r of "a\r\nb\r\nc"
  // is byte 4, so a search from 2 gives 4.
  const Case cases[] = {
      {"From: a\r\nTo: b\r\n", "To: ", -1, 9},
      {"From: a\r\nTo: b\r\n", "Cc: ", -1, -1},
      {"From: a\r\n", "From: ", -1, 0},
      {"", "x", -1, -1},
      {"ab", "abc", -1, -1},
      {"a\r\nb\r\nc", "\r", 0, 1},
      {"a\r\nb\r\nc", "\r", 1, 1},  // an occurrence at the offset itself
      {"a\r\nb\r\nc", "\r", 2, 4},
      {"a\r\nb\r\nc", "\r", 5, -1},
      {"abc", "c", 3, -1},   // the offset at the end
      {"abc", "a", 10, -1},  // the offset past the end
      {"abab", "ab", 1, 2},
  };
  for (const Case& c : cases) {
    const BString text(c.text);
    const int32 found = c.from < 0 ? text.FindFirst(c.pattern) : text.FindFirst(c.pattern, c.from);
    EXPECT_EQ(found, c.expected) << '"' << c.text << "\" find \"" << c.pattern << "\" from "
                                 << c.from;
  }
}

TEST(StringTest, IFindFirstIgnoresTheCaseOfLetters) {
  struct Case {
    const char* text;
    const char* pattern;
    int32 expected;
  };
  // Folding must be limited to A to Z. The bytes 0x89 and 0xA9 also differ by 0x20, so setting
  // that bit everywhere would find the accented pattern at 0 instead of 3. In "a: b:To:x tO: y"
  // the try at 5 fits three bytes, fails on 'x', and the search goes on to 10.
  const Case cases[] = {
      {"Reply-To: x\r\nTO: y", "to: ", 6},  // inside "Reply-To: " first
      {"subject: hi", "Subject: ", 0},
      {"MESSAGE-ID: <1>", "Message-Id: ", 0},
      {"From: a", "Cc: ", -1},
      {"", "To: ", -1},
      {"tO", "To: ", -1},
      {"[x]", "{X}", -1},                    // '[' and '{' differ by the same bit as 'A' and 'a'
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9", 3},  // bytes outside ASCII match as they are
      {"a: b:To:x tO: y", "To: ", 10},       // colons that start no match are passed over
      {"body\r\nTO: ", "to: ", 6},           // a match that ends the text
      {"body\r\nTO:", "to: ", -1},           // cut short before its last byte
      {"xxCONTENTxx", "content", 2},         // a pattern of letters only
  };
  for (const Case& c : cases)
    EXPECT_EQ(BString(c.text).IFindFirst(c.pattern), c.expected)
        << '"' << c.text << "\" find \"" << c.pattern << '"';
}

// The first place where the pattern stands, letter case aside, found the
// plain way.
int32 NaiveIFind(const std::string& text, const std::string& pattern) {
  // Only the 26 ASCII capitals move, whatever the locale, so '[' and bytes such as 0xC3 compare as
  // they are.
  const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  // The sum stands on the left because text.size() - pattern.size() would wrap to a huge unsigned
  // number for a text shorter than the pattern; as written, such a text gives -1.
  for (size_t at = 0; at + pattern.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < pattern.size() && fold(text[at + i]) == fold(pattern[i])) ++i;
    if (i == pattern.size()) return static_cast<int32>(at);
  }
  return -1;
}

TEST(StringTest, IFindFirstAgreesWithAPlainSearchOnManyTexts) {
  // Texts of a few bytes, so that near-matches abound, and long enough to
  // put matches and cut-off matches at every place in and across blocks.
  const char alphabet[] = "tToO: \r\nx@`\xC3";
  // '@' and the backquote differ by 0x20 and stand just before 'A' and 'a', so they catch a fold
  // whose range is one too wide. The alphabet has no 'c', so "Cc: " must give -1 throughout.
  const char* const patterns[] = {
      "To: ", "tO: ", ":", " ", "x:", ": t", "@: ", "`o", "O: T", "Cc: "};
  // The fixed seed makes mt19937 give the same texts on every run, so a failure can be repeated.
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 80, ' ');
    // sizeof counts the literal's closing NUL, and the - 1 keeps it from being drawn.
    for (char& c : text) c = alphabet[random() % (sizeof(alphabet) - 1)];
    for (const char* pattern : patterns) {
      ASSERT_EQ(BString(text.c_str(), static_cast<int32>(text.size())).IFindFirst(pattern),
                NaiveIFind(text, pattern))
          << '"' << text << "\" find \"" << pattern << '"';
    }
  }
}

TEST(StringTest, ICompareTellsEqualPrefixesIgnoringCase) {
  struct Case {
    const char* text;
    const char* other;
    int32 length;
    bool equal;
  };
  // Only zero or not zero is checked, not the sign. A text that ends early differs, as "Ja" does
  // from "Jan" for 3, while bytes past the length don't count.
  const Case cases[] = {
      {"Jan 2000 09:05:00", "Jan", 3, true},
      {"JAN 2000", "jan", 3, true},
      {"jan", "JAN", 3, true},
      {"Feb 2000", "Jan", 3, false},
      {"Ja", "Jan", 3, false},
      {"Jab", "Jan", 3, false},
      {"January", "Jan", 3, true},
      {"Mon, 1", "mon", 3, true},
      {"Xyz", "Jan", 0, true},
      {"", "Jan", 3, false},
      {"Jan", "Janet", 5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BString(c.text).ICompare(c.other, c.length) == 0, c.equal)
        << '"' << c.text << "\" against \"" << c.other << "\" for " << c.length;
}

TEST(StringTest, EditingOperations) {
  struct Case {
    const char* what;
    const char* start;
    std::function<void(BString&)> edit;
    const char* expected;
  };
  // The cut rows rely on -1 + 1 being 0: "Tue, 11 Jan" has its space at 4, so 5 bytes go, while
  // "2000" has none and stays whole. In "a.b.c" the dots are at 1 and 3, so ReplaceAll from 2
  // reaches only the second.
  const Case cases[] = {
      {"Truncate keeps the first bytes", "Lunch today", [](BString& s) { s.Truncate(5); }, "Lunch"},
      {"Truncate to 0 empties", "Lunch", [](BString& s) { s.Truncate(0, false); }, ""},
      {"Truncate past the end keeps all", "Lunch", [](BString& s) { s.Truncate(50); }, "Lunch"},
      {"Remove from the middle", "Box Owner <o>", [](BString& s) { s.Remove(3, 6); }, "Box <o>"},
      {"Remove from the front", "Tue, 11 Jan", [](BString& s) { s.Remove(0, 5); }, "11 Jan"},
      {"Remove(0, 0) changes nothing", "abc", [](BString& s) { s.Remove(0, 0); }, "abc"},
      {"Remove past the end is clipped", "abc", [](BString& s) { s.Remove(1, 10); }, "a"},
      {"the cut through the first space", "Tue, 11 Jan",
       [](BString& s) { s.Remove(0, s.FindFirst(" ") + 1); }, "11 Jan"},
      {"the cut of a text without a space", "2000",
       [](BString& s) { s.Remove(0, s.FindFirst(" ") + 1); }, "2000"},
      {"RemoveSet of line ends", "a\r\nb\rc\n", [](BString& s) { s.RemoveSet("\r\n"); }, "abc"},
      {"RemoveSet of brackets and quotes", "\"Box\" <o<x>>",
       [](BString& s) { s.RemoveSet("<\">"); }, "Box ox"},
      {"RemoveSet of absent characters", "abc", [](BString& s) { s.RemoveSet("xyz"); }, "abc"},
      {"RemoveSet of everything", "<<>>", [](BString& s) { s.RemoveSet("<>"); }, ""},
      {"Prepend", "owner.home>", [](BString& s) { s.Prepend("<"); }, "<owner.home>"},
      {"Prepend to empty", "", [](BString& s) { s.Prepend("x"); }, "x"},
      {"+= appends", "<owner", [](BString& s) { s += ".home>"; }, "<owner.home>"},
      {"+= empty text", "abc", [](BString& s) { s += ""; }, "abc"},
      {"ReplaceAll every occurrence", "a\rb\rc", [](BString& s) { s.ReplaceAll("\r", "\r\n", 0); },
       "a\r\nb\r\nc"},
      {"ReplaceAll does not rescan what it put in", "aa",
       [](BString& s) { s.ReplaceAll("a", "aa", 0); }, "aaaa"},
      {"ReplaceAll with a shorter text", "x--y--z", [](BString& s) { s.ReplaceAll("--", "-", 0); },
       "x-y-z"},
      {"ReplaceAll of absent text", "abc", [](BString& s) { s.ReplaceAll("q", "r", 0); }, "abc"},
      {"ReplaceAll from an offset", "a.b.c", [](BString& s) { s.ReplaceAll(".", "!", 2); },
       "a.b!c"},
  };
  for (const Case& c : cases) {
    BString text(c.start);
    c.edit(text);
    EXPECT_STREQ(text.String(), c.expected) << c.what << ": \"" << c.start << '"';
    // EXPECT_STREQ stops at the first NUL, so a length left stale by an edit would pass it; the
    // count is checked on its own.
    EXPECT_EQ(text.Length(), static_cast<int32>(std::strlen(c.expected))) << c.what;
  }
}

TEST(StringTest, CopyIntoMakesTheTargetTheRun) {
  struct Case {
    const char* source;
    int32 from;
    int32 length;
    const char* expected;
  };
  const Case cases[] = {
      {"Tue, 11 Jan 2000", 5, 2, "11"},
      {"Tue, 11 Jan 2000", 0, 3, "Tue"},
      {"Tue, 11 Jan 2000", 12, 4, "2000"},
      {"Tue", 1, 10, "ue"},  // clipped at the end
      {"Tue", 0, 0, ""},
  };
  for (const Case& c : cases) {
    const BString source(c.source);
    // Longer than any expected run, so text appended to the target or a tail left behind would
    // show.
    BString target("old contents that must go");
    source.CopyInto(target, c.from, c.length);
    EXPECT_STREQ(target.String(), c.expected)
        << '"' << c.source << "\" " << c.from << ", " << c.length;
    EXPECT_STREQ(source.String(), c.source) << "the source is left as it was";
  }
}

TEST(StringTest, AppendingWithShiftOperators) {
  struct Case {
    const char* what;
    std::function<void(BString&)> append;
    const char* expected;
  };
  // Chained rows need << to hand back the string itself; with a copy, later pieces would be lost.
  // The "smallest" row matters because 2147483648, its value without the sign, doesn't fit in an
  // int32.
  const Case cases[] = {
      {"text",
       [](BString& s) {
         s << "Box"
           << " Owner";
       },
       "[Box Owner"},
      {"BString", [](BString& s) { s << BString("Lunch") << BString(); }, "[Lunch"},
      {"char", [](BString& s) { s << 'x' << '_'; }, "[x_"},
      {"zero", [](BString& s) { s << int32(0); }, "[0"},
      {"positive", [](BString& s) { s << int32(947599500); }, "[947599500"},
      {"negative", [](BString& s) { s << int32(-1); }, "[-1"},
      {"negative with digits", [](BString& s) { s << int32(-1900); }, "[-1900"},
      {"largest", [](BString& s) { s << int32(INT32_MAX); }, "[2147483647"},
      {"smallest", [](BString& s) { s << int32(INT32_MIN); }, "[-2147483648"},
      {"mixed", [](BString& s) { s << "Box Owner " << '_' << int32(-5); }, "[Box Owner _-5"},
  };
  for (const Case& c : cases) {
    BString text("[");
    c.append(text);
    EXPECT_STREQ(text.String(), c.expected) << c.what;
  }
}

TEST(StringTest, LengthCountsBytesAndCountCharsCharacters) {
  struct Case {
    const char* text;
    int32 bytes;
    int32 characters;
  };
  // In the last row the bytes are 7 + 2 + 6 + 3 + 10 + 4 = 32 and the characters 7 + 1 + 6 + 1 +
  // 10 + 1 = 26. Its two-byte sequence takes bytes 7 and 8, on both sides of an 8-byte boundary.
  const Case cases[] = {
      {"", 0, 0},
      {"See you.\r\n", 10, 10},
      {"caf\xC3\xA9", 5, 4},               // two-byte sequence
      {"\xE6\x97\xA5\xE6\x9C\xAC", 6, 2},  // three-byte sequences
      {"a\xF0\x9F\x93\xA7z", 6, 3},        // a four-byte sequence
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 6, 3},
      // Longer than a machine word, sequences across word boundaries.
      {"abcdefg\xC3\xA9hijklm\xE6\x97\xA5nopqrstuvw\xF0\x9F\x93\xA7", 32, 26},
  };
  for (const Case& c : cases) {
    const BString text(c.text);
    EXPECT_EQ(text.Length(), c.bytes) << '"' << c.text << '"';
    EXPECT_EQ(text.CountChars(), c.characters) << '"' << c.text << '"';
  }
}

TEST(StringTest, CountCharsOfLongTexts) {
  // Long enough that counts are gathered in several blocks, with a tail
  // shorter than a block; a text of continuation bytes alone is the
  // largest count each byte position can reach.
  struct Case {
    std::string text;
    int32 characters;
  };
  std::string accents;
  for (int i = 0; i < 5000; ++i) accents += "\xC3\xA9";
  // The accents are 10000 bytes but 5000 characters. The second row is 8167 bytes, none of which
  // starts a character, so its count is 0.
  const Case cases[] = {
      {accents + "x", 5001},
      {std::string(16 * 255 * 2 + 7, '\x80'), 0},
      {std::string(9000, 'a') + "\xF0\x9F\x93\xA7", 9001},
  };
  for (const Case& c : cases) {
    const BString text(c.text.c_str(), static_cast<int32>(c.text.size()));
    EXPECT_EQ(text.CountChars(), c.characters) << c.text.size() << " bytes";
  }
}

TEST(StringTest, LockedBufferIsFilledInPlace) {
  BString text("ab");
  // The capacity leaves out the terminator: six bytes are asked for, yet index 6 is written below.
  char* buffer = text.LockBuffer(6);
  EXPECT_EQ(std::string(buffer, 3), std::string("ab\0", 3));
  // These five bytes fill 2 to 6, giving a b c d NUL e f. The 'f' then becomes a NUL, and
  // UnlockBuffer() without a length measures up to the NUL at 4, dropping the 'e'.
  std::memcpy(buffer + 2, "cd\0ef", 5);
  buffer[6] = '\0';
  text.UnlockBuffer();
  EXPECT_EQ(text, "abcd") << "up to the first NUL";

  // No NUL is written here; the length given to UnlockBuffer sets the end after 3 bytes.
  std::memcpy(text.LockBuffer(6), "uvwxyz", 6);
  text.UnlockBuffer(3);
  EXPECT_EQ(text, "uvw");
  EXPECT_STREQ(text.String(), "uvw");
  text.LockBuffer(2);
  text.UnlockBuffer(10);
  EXPECT_EQ(text, "uvw") << "no longer than what the buffer held";
}

TEST(StringTest, EmptyStringsYieldEmptyText) {
  const BString empty;
  ASSERT_NE(empty.String(), nullptr);
  EXPECT_STREQ(empty.String(), "");
  EXPECT_EQ(empty.Length(), 0);

  // Removing all 6 bytes reaches the empty state from a filled string, a different way from the
  // default constructor above, and String() must still not be null.
  BString emptied("From: ");
  emptied.Remove(0, 6);
  ASSERT_NE(emptied.String(), nullptr);
  EXPECT_STREQ(emptied.String(), "");
  emptied = "";
  EXPECT_STREQ(emptied.String(), "");
}

TEST(StringTest, CopiesAreIndependent) {
  BString original("Box Owner <owner.home>");
  BString copy(original);
  BString assigned;
  assigned = original;
  // Both copies exist by now, so if they shared bytes with the original, the cut to 3 would show
  // in them.
  original.Truncate(3);
  EXPECT_STREQ(copy.String(), "Box Owner <owner.home>");
  EXPECT_STREQ(assigned.String(), "Box Owner <owner.home>");
  copy = "other";
  EXPECT_STREQ(original.String(), "Box");
  EXPECT_STREQ(copy.String(), "other");
}

}  // namespace
