// SPDX-License-Identifier: MIT
// The Date value to seconds: the instant the value names, its zone
// applied, in whatever zone the machine is set to; and the trace of its
// parts, each cut at the next space.
#include <cstdint>
#include <functional>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Zones far apart, with and without daylight saving: the result is the
// same in each.
const char* const kMachineZones[] = {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"};

struct Converted {
  int32 when = 1;
  std::string trace;
};

Converted ConvertDate(const char* date) {
  Converted converted;
  converted.trace =
      StageTrace([&](ConverterProbe& probe) { converted.when = probe.GetDateValue(date); });
  return converted;
}

// The trace of a value that is read to the end, line by line: the rest of
// the value after each part, and what was read from it.
struct FullTrace {
  std::string afterWeekday;  // "1 [...]"
  int day;                   // "Day = ..."
  std::string afterDay;      // "2 [...]"
  int month;                 // "Month ..."
  std::string afterMonth;    // "3 [...]"
  std::string yearLine;      // "Years after 1900 ... (...)" whole
  std::string afterYear;     // "4 [...]"
  std::string clock;         // "HH:MM:SS GMT = ..."
  std::string asctimeText;   // "Reconstructed time ...", its own line end included

  std::string Text() const {
    return "1 [" + afterWeekday + "]\nDay = " + std::to_string(day) + "\n2 [" + afterDay +
           "]\nMonth " + std::to_string(month) + "\n3 [" + afterMonth + "]\n" + yearLine + "\n4 [" +
           afterYear + "]\nHH:MM:SS GMT = " + clock + "\nReconstructed time " + asctimeText + "\n";
  }
};

// The trace begins only at a weekday at the very start; the instant is
// read all the same.
TEST(DateTest, ValueThatDoesNotBeginWithAWeekdayIsUntraced) {
  const ScopedTimeZone zone("Europe/Berlin");
  const struct {
    const char* date;
    int32 when;
  } cases[] = {
      {"10 Jan 2000 12:34:56 +0100", 947504096},
      {"", 0},
      {" Mon, 10 Jan 2000 12:34:56 +0100", 947504096},
      {"Mo, 10 Jan 2000 12:34:56 +0100", 0},
  };
  for (const auto& c : cases) {
    const Converted converted = ConvertDate(c.date);
    EXPECT_EQ(converted.when, c.when) << c.date;
    EXPECT_EQ(converted.trace, "") << c.date;
  }
}

// The cuts miss the month after a second space; the instant does not.
TEST(DateTest, DayPaddedWithASecondSpaceLeavesTheTraceWithoutAMonth) {
  const ScopedTimeZone zone("UTC");
  const Converted converted = ConvertDate("Mon,  1 Jan 2000 12:34:56 +0100");
  EXPECT_EQ(converted.when, 946726496);
  EXPECT_EQ(converted.trace,
            "1 [ 1 Jan 2000 12:34:56 +0100]\nDay = 1\n2 [1 Jan 2000 12:34:56 +0100]\n"
            "Unrecognise month\n");
}

struct DateCase {
  const char* date;
  FullTrace trace;
  int32 when;
};

const DateCase kDateCases[] = {
    {"Tue, 11 Jan 2000 09:05:00 -0500",
     FullTrace{"11 Jan 2000 09:05:00 -0500", 11, "Jan 2000 09:05:00 -0500", 0,
               "2000 09:05:00 -0500", "Years after 1900 100 (2000)", "09:05:00 -0500", "9:5:0 -5",
               "Tue Jan 11 09:05:00 2000\n"},
     947599500},
    {"Mon, 10 Jan 2000 12:34:56 +0100",
     FullTrace{"10 Jan 2000 12:34:56 +0100", 10, "Jan 2000 12:34:56 +0100", 0,
               "2000 12:34:56 +0100", "Years after 1900 100 (2000)", "12:34:56 +0100", "12:34:56 1",
               "Mon Jan 10 12:34:56 2000\n"},
     947504096},
    {"Sat, 1 January 2000 00:00:00 +0000",
     FullTrace{"1 January 2000 00:00:00 +0000", 1, "January 2000 00:00:00 +0000", 0,
               "2000 00:00:00 +0000", "Years after 1900 100 (2000)", "00:00:00 +0000", "0:0:0 0",
               "Sat Jan  1 00:00:00 2000\n"},
     946684800},
    {"sun, 5 dEC 1999 23:59:59 EST",
     FullTrace{"5 dEC 1999 23:59:59 EST", 5, "dEC 1999 23:59:59 EST", 11, "1999 23:59:59 EST",
               "Years after 1900 99 (1999)", "23:59:59 EST", "23:59:59 0",
               "Sun Dec  5 23:59:59 1999\n"},
     944456399},
    {"Thu, 10 Feb 2000 12:34 +0100",
     FullTrace{"10 Feb 2000 12:34 +0100", 10, "Feb 2000 12:34 +0100", 1, "2000 12:34 +0100",
               "Years after 1900 100 (2000)", "12:34 +0100", "12:34:0 0",
               "Thu Feb 10 12:34:00 2000\n"},
     950182440},
    {"Wed, 12 Jul 2000 12:00:00 +0200",
     FullTrace{"12 Jul 2000 12:00:00 +0200", 12, "Jul 2000 12:00:00 +0200", 6,
               "2000 12:00:00 +0200", "Years after 1900 100 (2000)", "12:00:00 +0200", "12:0:0 2",
               "Wed Jul 12 12:00:00 2000\n"},
     963396000},
    // The trace prints what it reads; the year is read as mail counts it.
    {"Fri, 31 Dec 99 23:59:59 +0000",
     FullTrace{"31 Dec 99 23:59:59 +0000", 31, "Dec 99 23:59:59 +0000", 11, "99 23:59:59 +0000",
               "Years after 1900 -1801 (99)", "23:59:59 +0000", "23:59:59 0",
               "Fri Dec 31 23:59:59 99\n"},
     946684799},
    // A day or time that cannot be read is 0 in the trace, and no date.
    {"Mon, xx Jan 2000 12:34:56 +0100",
     FullTrace{"xx Jan 2000 12:34:56 +0100", 0, "Jan 2000 12:34:56 +0100", 0, "2000 12:34:56 +0100",
               "Years after 1900 100 (2000)", "12:34:56 +0100", "12:34:56 1",
               "Mon Jan  0 12:34:56 2000\n"},
     0},
    {"Mon, 10 Jan 2000 noon",
     FullTrace{"10 Jan 2000 noon", 10, "Jan 2000 noon", 0, "2000 noon",
               "Years after 1900 100 (2000)", "noon", "0:0:0 0", "Mon Jan 10 00:00:00 2000\n"},
     0},
    // Right at the ends of what 32 bits of seconds hold, and past them.
    {"Tue, 19 Jan 2038 03:14:07 +0000",
     FullTrace{"19 Jan 2038 03:14:07 +0000", 19, "Jan 2038 03:14:07 +0000", 0,
               "2038 03:14:07 +0000", "Years after 1900 138 (2038)", "03:14:07 +0000", "3:14:7 0",
               "Tue Jan 19 03:14:07 2038\n"},
     INT32_MAX},
    {"Fri, 13 Dec 1901 20:45:52 +0000",
     FullTrace{"13 Dec 1901 20:45:52 +0000", 13, "Dec 1901 20:45:52 +0000", 11,
               "1901 20:45:52 +0000", "Years after 1900 1 (1901)", "20:45:52 +0000", "20:45:52 0",
               "Fri Dec 13 20:45:52 1901\n"},
     INT32_MIN},
    {"Tue, 19 Jan 2038 03:14:08 +0000",
     FullTrace{"19 Jan 2038 03:14:08 +0000", 19, "Jan 2038 03:14:08 +0000", 0,
               "2038 03:14:08 +0000", "Years after 1900 138 (2038)", "03:14:08 +0000", "3:14:8 0",
               "Tue Jan 19 03:14:08 2038\n"},
     0},
    {"Wed, 1 Jan 1800 00:00:00 +0000",
     FullTrace{"1 Jan 1800 00:00:00 +0000", 1, "Jan 1800 00:00:00 +0000", 0, "1800 00:00:00 +0000",
               "Years after 1900 -100 (1800)", "00:00:00 +0000", "0:0:0 0",
               "Wed Jan  1 00:00:00 1800\n"},
     0},
    {"Mon, 10 Jan",
     FullTrace{"10 Jan", 10, "Jan", 0, "Jan", "Years after 1900 -1900 (0)", "Jan", "0:0:0 0",
               "Mon Jan 10 00:00:00 0\n"},
     0},
    // The largest years: no overflow in the arithmetic. Years after 1900
    // wraps as 32-bit arithmetic does; asctime then has no text for it.
    {"Mon, 10 Jan 2147483647 12:34:56 +0100",
     FullTrace{"10 Jan 2147483647 12:34:56 +0100", 10, "Jan 2147483647 12:34:56 +0100", 0,
               "2147483647 12:34:56 +0100", "Years after 1900 2147481747 (2147483647)",
               "12:34:56 +0100", "12:34:56 1", "Mon Jan 10 12:34:56 2147483647\n"},
     0},
    {"Mon, 10 Jan -2147483648 12:34:56 +0100",
     FullTrace{"10 Jan -2147483648 12:34:56 +0100", 10, "Jan -2147483648 12:34:56 +0100", 0,
               "-2147483648 12:34:56 +0100", "Years after 1900 2147481748 (-2147483648)",
               "12:34:56 +0100", "12:34:56 1", ""},
     0},
};

TEST(DateTest, TraceShowsThePartsAndTheInstantIsTheSameInEveryZone) {
  for (const char* machineZone : kMachineZones) {
    const ScopedTimeZone zone(machineZone);
    for (const DateCase& c : kDateCases) {
      const Converted converted = ConvertDate(c.date);
      EXPECT_EQ(converted.when, c.when) << c.date << " in " << machineZone;
      EXPECT_EQ(converted.trace, c.trace.Text()) << c.date << " in " << machineZone;
    }
  }
}

// 8 March 2011, 17:04:20 UTC, and the same clock in other zones.
constexpr int32 kMarch8 = 1299603860;
constexpr int32 kHour = 3600;

const struct {
  const char* date;
  int32 when;
} kDateValues[] = {
    // The examples of what mail writes.
    {"Tue, 11 Jan 2000 09:05:00 -0500", 947599500},
    {"10 Jan 2000 12:34:56 +0100", 947504096},
    {"Mon, 1 Jan 99 00:00 GMT", 915148800},
    {"Sun, 29 Feb 2001 00:00:00 +0000", 0},
    {"15 Dec 2010    59:10 -0500", 0},
    {"Fri, 13 Dec 1901 20:45:52 +0000", INT32_MIN},
    // Blanks: one or more spaces and tabs between the parts, before the
    // value and around the comma, none needed after it.
    {"08 Mar 2011 17:04:20 GMT", kMarch8},
    {"Tue,  8 Mar 2011  17:04:20   GMT", kMarch8},
    {"8\tMar\t2011\t17:04:20\t+0000", kMarch8},
    {" \t Tue , 8 Mar 2011 17:04:20 GMT", kMarch8},
    {"Tue,8 Mar 2011 17:04:20 GMT", kMarch8},
    {"8 Mar 2011 17:04:20 +0000 (GMT)", kMarch8},
    {"8-Mar-2011 17:04:20 GMT", 0},
    {"8 Mar2011 17:04:20 GMT", 0},
    {"8 Mar 201117:04:20 GMT", 0},
    // Weekday and month words by their first three letters, any case.
    {"TUESDAY, 8 march 2011 17:04:20 gmt", kMarch8},
    {"Sun, 8 Mar 2011 17:04:20 GMT", kMarch8},
    {"Tue 8 Mar 2011 17:04:20 GMT", 0},
    {"Xyz, 8 Mar 2011 17:04:20 GMT", 0},
    {"Tu, 8 Mar 2011 17:04:20 GMT", 0},
    {"8 Ma 2011 17:04:20 GMT", 0},
    {"8 Mrz 2011 17:04:20 GMT", 0},
    // Years: four digits as written, two counted from 1950, three from
    // 1900; other lengths and 0000 are no year.
    {"8 Mar 00 17:04:20 GMT", 952535060},
    {"8 Mar 37 17:04:20 GMT", 2120144660},
    {"8 Mar 49 17:04:20 GMT", 0},  // 2049, past 32 bits
    {"8 Mar 50 17:04:20 GMT", -625388140},
    {"8 Mar 99 17:04:20 GMT", 920912660},
    {"8 Mar 111 17:04:20 GMT", kMarch8},
    {"8 Mar 0000 17:04:20 GMT", 0},
    {"8 Mar 1 17:04:20 GMT", 0},
    {"8 Mar 02011 17:04:20 GMT", 0},
    // Days of the month, leap years counted.
    {"29 Feb 2000 00:00:00 +0000", 951782400},
    {"29 Feb 2004 00:00:00 +0000", 1078012800},
    {"30 Feb 2000 00:00:00 +0000", 0},
    {"31 Apr 2011 00:00:00 +0000", 0},
    {"0 Mar 2011 17:04:20 GMT", 0},
    {"008 Mar 2011 17:04:20 GMT", 0},
    // The clock: hours of one or two digits, minutes and seconds of two.
    {"8 Mar 2011 17:04 GMT", kMarch8 - 20},
    {"8 Mar 2011 7:04:20 GMT", kMarch8 - 10 * kHour},
    {"8 Mar 2011 17:04:60 GMT", kMarch8 + 40},
    {"8 Mar 2011 17:4:20 GMT", 0},
    {"8 Mar 2011 017:04:20 GMT", 0},
    {"8 Mar 2011 17:04:2 GMT", 0},
    {"8 Mar 2011 17:04:201 GMT", 0},
    {"8 Mar 2011 17:04:20:11 GMT", 0},
    {"8 Mar 2011 17:04: GMT", 0},
    {"8 Mar 2011 24:00:00 GMT", 0},
    {"8 Mar 2011 23:60:00 GMT", 0},
    {"8 Mar 2011 23:59:61 GMT", 0},
    {"8 Mar 2011", 0},
    // Zones: numeric, as written; the names mail knows; anything else UTC.
    {"8 Mar 2011 17:04:20 +0530", kMarch8 - 5 * kHour - 30 * 60},
    {"8 Mar 2011 17:04:20 -0000", kMarch8},
    {"8 Mar 2011 17:04:20-0500", kMarch8 + 5 * kHour},
    {"8 Mar 2011 17:04:20 -0500 (EST)", kMarch8 + 5 * kHour},
    {"8 Mar 2011 17:04:20 UT", kMarch8},
    {"8 Mar 2011 17:04:20 z", kMarch8},
    {"8 Mar 2011 17:04:20 EST", kMarch8 + 5 * kHour},
    {"8 Mar 2011 17:04:20 EDT", kMarch8 + 4 * kHour},
    {"8 Mar 2011 17:04:20 CST", kMarch8 + 6 * kHour},
    {"8 Mar 2011 17:04:20 CDT", kMarch8 + 5 * kHour},
    {"8 Mar 2011 17:04:20 MST", kMarch8 + 7 * kHour},
    {"8 Mar 2011 17:04:20 MDT", kMarch8 + 6 * kHour},
    {"8 Mar 2011 17:04:20 PST", kMarch8 + 8 * kHour},
    {"8 Mar 2011 17:04:20 pdt", kMarch8 + 7 * kHour},
    {"8 Mar 2011 17:04:20 CET", kMarch8},
    {"8 Mar 2011 17:04:20 ESTX", kMarch8},
    {"8 Mar 2011 17:04:20 (EST)", kMarch8},
    {"8 Mar 2011 17:04:20", kMarch8},
    {"8 Mar 2011 17:04:20 +05", kMarch8},
    {"8 Mar 2011 17:04:20 +05000", kMarch8},
    // The zone can bring an instant into 32 bits or take it out.
    {"Tue, 19 Jan 2038 04:14:07 +0100", INT32_MAX},
    {"Tue, 19 Jan 2038 03:14:07 -0001", 0},
    {"Fri, 13 Dec 1901 20:45:51 +0000", 0},
    {"Fri, 13 Dec 1901 19:45:52 -0100", INT32_MIN},
};

TEST(DateTest, DateValueIsTheInstantItNames) {
  for (const char* machineZone : kMachineZones) {
    const ScopedTimeZone zone(machineZone);
    for (const auto& c : kDateValues)
      EXPECT_EQ(ConvertDate(c.date).when, c.when) << c.date << " in " << machineZone;
  }
}

}  // namespace
