// SPDX-License-Identifier: MIT
// The filters of inbox-list on one message each, and the days they read.
#include <gtest/gtest.h>

#include "list/Filters.h"
#include "tests/support/InboxListSupport.h"

namespace {

// Runs day texts and single messages through the list's date reading and its filters. A day's text
// goes to ParseLocalDay under a fixed time zone, and the result is compared in epoch seconds. The
// filter tests set fields of a MessageSummary and of a Filters, then ask Passes. They begin from a
// default Filters and set one field at a time, so a failure points at that field.
struct DayCase {
  const char* text;
  bool valid;
  int64_t start;  // in the test zone
  int64_t next;
};

// Midnight in this zone is one hour before UTC midnight in winter, so 1970-01-01 starts at -3600.
// On 2000-03-26 the two starts are 954108000 - 954025200 = 82800 seconds apart, so adding a fixed
// 86400 would miss the next day.
const DayCase kDayCases[] = {
    {"2000-01-11", true, 947545200, 947631600},
    {"2000-02-29", true, 951778800, 951865200},
    {"2000-12-31", true, 978217200, 978303600},
    // Summer time starts on the last Sunday of March: that day is 23 hours.
    {"2000-03-26", true, 954025200, 954108000},
    {"1970-01-01", true, -3600, 82800},
    {"1900-02-29", false, 0, 0},
    {"2001-02-29", false, 0, 0},
    {"2000-13-01", false, 0, 0},
    {"2000-00-10", false, 0, 0},
    {"2000-04-31", false, 0, 0},
    {"2000-01-00", false, 0, 0},
    {"2000-1-11", false, 0, 0},
    {"2000/01/11", false, 0, 0},
    {"2000-01-11 ", false, 0, 0},
    {" 2000-01-11", false, 0, 0},
    {"+200-01-11", false, 0, 0},
    {"", false, 0, 0},
    {"today", false, 0, 0},
};

TEST(ListFilters, ReadsADayAsItsLocalStartAndTheNextDaysStart) {
  ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  for (const DayCase& c : kDayCases) {
    int64_t start = 0, next = 0;
    ASSERT_EQ(ParseLocalDay(c.text, &start, &next), c.valid) << c.text;
    // The zeros in a row that is not valid are fillers and are not compared.
    if (!c.valid) continue;
    EXPECT_EQ(start, c.start) << c.text;
    EXPECT_EQ(next, c.next) << c.text;
  }
}

TEST(ListFilters, AMessageWithoutATimeFailsEveryDateFilter) {
  MessageSummary message;
  Filters filters;
  EXPECT_TRUE(Passes(filters, message));
  // A bound far in the past still rejects the message, because it has no time at all.
  filters.since = -2000000000LL;
  EXPECT_FALSE(Passes(filters, message));
  message.hasWhen = true;
  message.when = 0;
  EXPECT_TRUE(Passes(filters, message));
  filters = Filters();
  filters.before = 4000000000LL;
  EXPECT_TRUE(Passes(filters, message));
  // The time is still 0, which passed a moment ago; clearing the flag alone makes the filter fail.
  message.hasWhen = false;
  EXPECT_FALSE(Passes(filters, message));
}

struct GlobCase {
  const char* subject;
  const char* glob;
  bool matches;
};

const GlobCase kGlobCases[] = {
    {"Lunch on Friday", "lunch*", true},
    {"Lunch on Friday", "lunch", false},
    {"Lunch on Friday", "*FRIDAY", true},
    {"Lunch on Friday", "*friday?", false},
    {"Lunch on Friday", "[kl]unch on *", true},
    {"a/b", "a*b", true},
    {".hidden", "*hidden", true},
    {"", "*", true},
    {"", "?*", false},
    // Letter case is ignored beyond ASCII too: \xC3\x89 is E with acute.
    {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", true},
    {"\xC3\x89T\xC3\x89", "???", true},
    // Bytes that are not UTF-8 are matched one by one.
    {"Caf\xE9 au lait", "caf? AU*", true},
    {"Caf\xE9 au lait", "CAF\xE9*", true},
    {"Caf\xE9 au lait", "caf", false},
};

TEST(ListFilters, GlobsMatchTheWholeValueLetterCaseIgnored) {
  const ScopedUtf8CharacterTables tables;
  for (const GlobCase& c : kGlobCases) {
    MessageSummary message;
    message.subject = c.subject;
    message.from = c.subject;
    message.to = c.subject;
    // The same text sits in all three fields, and a fresh Filters for each round keeps one pattern
    // from hiding the result of another.
    for (std::optional<std::string> Filters::*field :
         {&Filters::subject, &Filters::from, &Filters::to}) {
      Filters filters;
      filters.*field = c.glob;
      EXPECT_EQ(Passes(filters, message), c.matches) << c.subject << " ~ " << c.glob;
    }
  }
}

TEST(ListFilters, StatusAndAttachment) {
  MessageSummary message;
  message.status = "Replied";
  Filters filters;
  filters.status = "REPLIED";
  EXPECT_TRUE(Passes(filters, message));
  filters.status = "Replie";
  EXPECT_FALSE(Passes(filters, message));
  filters.status = "Replied ";
  EXPECT_FALSE(Passes(filters, message));
  // The status "Replied " would go on failing the message, so it has to be cleared before the
  // attachment filter is tried.
  filters = Filters();
  filters.attachment = true;
  EXPECT_FALSE(Passes(filters, message));
  message.hasAttachment = true;
  EXPECT_TRUE(Passes(filters, message));
}

}  // namespace
