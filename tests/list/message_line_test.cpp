// SPDX-License-Identifier: MIT
// The line of a message and the heading: columns, dates in the local
// zone, the attachment mark kept when the subject is cut.
#include <gtest/gtest.h>

#include "list/MessageLine.h"
#include "tests/support/InboxListSupport.h"

namespace {

// Lays out messages and the heading as lines of text and compares them character by character.
// Each row gives FormatLine its fields and a width, under a fixed time zone and UTF-8 character
// tables, since dates and column counts depend on both. The heading is tried at some of the same
// widths, so that its columns can be held against those of the lines. LocalDateText is then
// checked by itself at the ends of the 32-bit range.
struct LineCase {
  LineFields fields;
  size_t width;
  std::string line;
};

// Status takes 8 columns, the date 16 and the sender 22, with two spaces after each, so the
// subject starts after 52. At width 74 it has 22 columns, and the mark takes two: "Lunch with the
// whole" is 20. At width 64, 34 columns are left for both texts once the gaps are taken off, 17
// each; at 40 they get 5 each. Trailing spaces are dropped, as the row with an empty subject
// shows.
const LineCase kLineCases[] = {
    {{"New", true, 947599500, "Box Owner ", "Lunch", false},
     kNoColumnLimit,
     "New       2000-01-11 15:05  Box Owner               Lunch"},
    {{"New", true, 947599500, "Box Owner ", "Lunch", true},
     kNoColumnLimit,
     "New       2000-01-11 15:05  Box Owner               Lunch @"},
    {{"New", true, 947599500, "Box Owner ", "Lunch", true},
     74,
     "New       2000-01-11 15:05  Box Owner               Lunch @"},
    {{"New", true, 947599500, "Box Owner ", "Lunch with the whole team", true},
     74,
     "New       2000-01-11 15:05  Box Owner               Lunch with the whole @"},
    // Narrower: the sender gives up columns to the subject first.
    {{"New", true, 947599500, "Ann Example-Whitfield", "Quarterly report figures", true},
     64,
     "New       2000-01-11 15:05  Ann Example-Whitf  Quarterly repor @"},
    {{"New", true, 947599500, "Ann Example-Whitfield", "Quarterly report figures", false},
     40,
     "New       2000-01-11 15:05  Ann E  Quart"},
    {{"New", true, 947599500, "Ann Example-Whitfield", "Quarterly report figures", true},
     40,
     "New       2000-01-11 15:05  Ann E  Qua @"},
    // No room for any of the subject: the mark follows what there is.
    {{"New", true, 947599500, "Box Owner ", "Lunch", true}, 32, "New       2000-01-11 15:05  B @"},
    {{"New", true, 947599500, "Box Owner ", "", false},
     kNoColumnLimit,
     "New       2000-01-11 15:05  Box Owner"},
    {{"", false, 0, "", "Only a subject", false},
     kNoColumnLimit,
     "                                                    Only a subject"},
    {{"Forwarded-on", true, 962402400, "A sender with a long display name", "S", false},
     kNoColumnLimit,
     "Forwarde  2000-07-01 00:00  A sender with a long display name  S"},
    // With a width the sender keeps to its column.
    {{"Forwarded-on", true, 962402400, "A sender with a long display name", "S", false},
     80,
     "Forwarde  2000-07-01 00:00  A sender with a long d  S"},
    // No date: a time of 0, or before 1970.
    {{"New", true, 0, "x", "y", false},
     kNoColumnLimit,
     "New       -                 x                       y"},
    {{"New", true, -1, "x", "y", false},
     kNoColumnLimit,
     "New       -                 x                       y"},
    {{"New", true, -2085978496, "x", "y", false},
     kNoColumnLimit,
     "New       -                 x                       y"},
    {{"New", true, 1, "x", "y", false},
     kNoColumnLimit,
     "New       1970-01-01 01:00  x                       y"},
    {{"New", true, 947599500, "Box", "Lunch", false}, 12, "New       20"},
    {{"New", true, 947599500, "Box", "Lunch", false}, 0, ""},
};

TEST(MessageLine, LaysOutTheColumnsAndKeepsToTheWidth) {
  const ScopedUtf8CharacterTables tables;
  // 947599500 is 14:05 in UTC and 15:05 here; in July the offset is two hours, which makes
  // 962402400 midnight.
  ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  for (const LineCase& c : kLineCases) {
    EXPECT_EQ(FormatLine(c.fields, c.width), c.line) << c.fields.subject << " " << c.width;
  }
}

TEST(MessageLine, HeadingNamesTheColumns) {
  EXPECT_EQ(FormatHeading(kNoColumnLimit),
            "STATUS    DATE              FROM                    SUBJECT");
  // FROM gets 17 columns and the gap, as the sender does in a line of width 64; a change to one
  // layout without the other would break the alignment.
  EXPECT_EQ(FormatHeading(64), "STATUS    DATE              FROM               SUBJECT");
  EXPECT_EQ(FormatHeading(40), "STATUS    DATE              FROM   SUBJE");
  // Status, date and the gaps use up all 30 columns, so FROM goes entirely and no spaces are left
  // at the end.
  EXPECT_EQ(FormatHeading(30), "STATUS    DATE");
}

TEST(MessageLine, DatesAreLocal) {
  ScopedTimeZone zone("UTC0");
  EXPECT_EQ(LocalDateText(947599500), "2000-01-11 14:05");
  // A negative time is still formatted here. The "-" for times of 0 or less comes from the line's
  // layout, not from this function.
  EXPECT_EQ(LocalDateText(-2147483647 - 1), "1901-12-13 20:45");
  EXPECT_EQ(LocalDateText(2147483647), "2038-01-19 03:14");
}

}  // namespace
