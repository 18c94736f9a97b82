// SPDX-License-Identifier: MIT
// The Date value to seconds: "Mon, 10 Jan 2000 12:34:56 +0100" read part by
// part, each cut at the next space, and taken as local standard time.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Local time of the record as read, with no daylight saving, as mktime
// makes it in the zone currently set.
time_t LocalStandardTime(int year, int month, int day, int hour, int minute, int second,
                         int isDst = 0) {
  struct tm broken = {};
  broken.tm_year = year - 1900;
  broken.tm_mon = month;
  broken.tm_mday = day;
  broken.tm_hour = hour;
  broken.tm_min = minute;
  broken.tm_sec = second;
  broken.tm_isdst = isDst;
  return mktime(&broken);
}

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

TEST(DateTest, ValueThatIsNotInTheLayoutGivesZeroUntraced) {
  const ScopedTimeZone zone("Europe/Berlin");
  for (const char* date : {"10 Jan 2000 12:34:56 +0100", "", " Mon, 10 Jan 2000 12:34:56 +0100",
                           "Mo, 10 Jan 2000 12:34:56 +0100"}) {
    const Converted converted = ConvertDate(date);
    EXPECT_EQ(converted.when, 0) << date;
    EXPECT_EQ(converted.trace, "") << date;
  }
}

TEST(DateTest, DayPaddedWithASecondSpaceLeavesNoMonth) {
  const ScopedTimeZone zone("UTC");
  const Converted converted = ConvertDate("Mon,  1 Jan 2000 12:34:56 +0100");
  EXPECT_EQ(converted.when, 0);
  EXPECT_EQ(converted.trace,
            "1 [ 1 Jan 2000 12:34:56 +0100]\nDay = 1\n2 [1 Jan 2000 12:34:56 +0100]\n"
            "Unrecognise month\n");
}

struct DateCase {
  const char* zone;
  const char* date;
  FullTrace trace;
  int year, month, day, hour, minute, second;  // the record mktime reads
};

const DateCase kDateCases[] = {
    {"America/New_York", "Tue, 11 Jan 2000 09:05:00 -0500",
     FullTrace{"11 Jan 2000 09:05:00 -0500", 11, "Jan 2000 09:05:00 -0500", 0,
               "2000 09:05:00 -0500", "Years after 1900 100 (2000)", "09:05:00 -0500", "9:5:0 -5",
               "Tue Jan 11 09:05:00 2000\n"},
     2000, 0, 11, 9, 5, 0},
    {"Europe/Berlin", "Mon, 10 Jan 2000 12:34:56 +0100",
     FullTrace{"10 Jan 2000 12:34:56 +0100", 10, "Jan 2000 12:34:56 +0100", 0,
               "2000 12:34:56 +0100", "Years after 1900 100 (2000)", "12:34:56 +0100", "12:34:56 1",
               "Mon Jan 10 12:34:56 2000\n"},
     2000, 0, 10, 12, 34, 56},
    {"UTC", "Sat, 1 January 2000 00:00:00 +0000",
     FullTrace{"1 January 2000 00:00:00 +0000", 1, "January 2000 00:00:00 +0000", 0,
               "2000 00:00:00 +0000", "Years after 1900 100 (2000)", "00:00:00 +0000", "0:0:0 0",
               "Sat Jan  1 00:00:00 2000\n"},
     2000, 0, 1, 0, 0, 0},
    {"America/New_York", "sun, 5 dEC 1999 23:59:59 EST",
     FullTrace{"5 dEC 1999 23:59:59 EST", 5, "dEC 1999 23:59:59 EST", 11, "1999 23:59:59 EST",
               "Years after 1900 99 (1999)", "23:59:59 EST", "23:59:59 0",
               "Sun Dec  5 23:59:59 1999\n"},
     1999, 11, 5, 23, 59, 59},
    {"UTC", "Thu, 10 Feb 2000 12:34 +0100",
     FullTrace{"10 Feb 2000 12:34 +0100", 10, "Feb 2000 12:34 +0100", 1, "2000 12:34 +0100",
               "Years after 1900 100 (2000)", "12:34 +0100", "12:34:0 0",
               "Thu Feb 10 12:34:00 2000\n"},
     2000, 1, 10, 12, 34, 0},
    {"Europe/Berlin", "Wed, 12 Jul 2000 12:00:00 +0200",
     FullTrace{"12 Jul 2000 12:00:00 +0200", 12, "Jul 2000 12:00:00 +0200", 6,
               "2000 12:00:00 +0200", "Years after 1900 100 (2000)", "12:00:00 +0200", "12:0:0 2",
               "Wed Jul 12 12:00:00 2000\n"},
     2000, 6, 12, 12, 0, 0},
    // A day or time that cannot be read counts as 0.
    {"UTC", "Mon, xx Jan 2000 12:34:56 +0100",
     FullTrace{"xx Jan 2000 12:34:56 +0100", 0, "Jan 2000 12:34:56 +0100", 0, "2000 12:34:56 +0100",
               "Years after 1900 100 (2000)", "12:34:56 +0100", "12:34:56 1",
               "Mon Jan  0 12:34:56 2000\n"},
     2000, 0, 0, 12, 34, 56},
    {"UTC", "Mon, 10 Jan 2000 noon",
     FullTrace{"10 Jan 2000 noon", 10, "Jan 2000 noon", 0, "2000 noon",
               "Years after 1900 100 (2000)", "noon", "0:0:0 0", "Mon Jan 10 00:00:00 2000\n"},
     2000, 0, 10, 0, 0, 0},
    // Right at the ends of what 32 bits of seconds hold.
    {"UTC", "Tue, 19 Jan 2038 03:14:07 +0000",
     FullTrace{"19 Jan 2038 03:14:07 +0000", 19, "Jan 2038 03:14:07 +0000", 0,
               "2038 03:14:07 +0000", "Years after 1900 138 (2038)", "03:14:07 +0000", "3:14:7 0",
               "Tue Jan 19 03:14:07 2038\n"},
     2038, 0, 19, 3, 14, 7},
    {"UTC", "Fri, 13 Dec 1901 20:45:52 +0000",
     FullTrace{"13 Dec 1901 20:45:52 +0000", 13, "Dec 1901 20:45:52 +0000", 11,
               "1901 20:45:52 +0000", "Years after 1900 1 (1901)", "20:45:52 +0000", "20:45:52 0",
               "Fri Dec 13 20:45:52 1901\n"},
     1901, 11, 13, 20, 45, 52},
};

TEST(DateTest, DateIsReadAsLocalStandardTime) {
  for (const DateCase& c : kDateCases) {
    const ScopedTimeZone zone(c.zone);
    const time_t expected = LocalStandardTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
    ASSERT_GE(expected, INT32_MIN) << c.date;
    ASSERT_LE(expected, INT32_MAX) << c.date;
    const Converted converted = ConvertDate(c.date);
    EXPECT_EQ(converted.when, static_cast<int32>(expected)) << c.date << " in " << c.zone;
    EXPECT_EQ(converted.trace, c.trace.Text()) << c.date << " in " << c.zone;
  }
}

// mktime is given no daylight saving, so a summer date is an hour later
// than the local clock time it names.
TEST(DateTest, SummerDateInAZoneWithDaylightSavingIsStandardTime) {
  for (const char* name : {"America/New_York", "Europe/Berlin"}) {
    const ScopedTimeZone zone(name);
    const time_t standard = LocalStandardTime(2000, 6, 12, 12, 0, 0);
    const time_t clock = LocalStandardTime(2000, 6, 12, 12, 0, 0, -1);
    ASSERT_EQ(standard - clock, 3600) << name << ": the zone has no daylight saving";
    EXPECT_EQ(ConvertDate("Wed, 12 Jul 2000 12:00:00 +0200").when, static_cast<int32>(standard))
        << name;
  }
}

// A time 32 bits cannot hold is -1, never a wrapped number; the trace is
// printed whole, with an empty text where asctime gives none.
TEST(DateTest, TimeOutsideThirtyTwoBitsIsMinusOne) {
  const ScopedTimeZone zone("UTC");
  const struct {
    const char* date;
    FullTrace trace;
  } cases[] = {
      {"Tue, 19 Jan 2038 03:14:08 +0000",
       FullTrace{"19 Jan 2038 03:14:08 +0000", 19, "Jan 2038 03:14:08 +0000", 0,
                 "2038 03:14:08 +0000", "Years after 1900 138 (2038)", "03:14:08 +0000", "3:14:8 0",
                 "Tue Jan 19 03:14:08 2038\n"}},
      {"Sun, 1 Jan 2040 00:00:00 +0000",
       FullTrace{"1 Jan 2040 00:00:00 +0000", 1, "Jan 2040 00:00:00 +0000", 0,
                 "2040 00:00:00 +0000", "Years after 1900 140 (2040)", "00:00:00 +0000", "0:0:0 0",
                 "Sun Jan  1 00:00:00 2040\n"}},
      {"Wed, 1 Jan 1800 00:00:00 +0000",
       FullTrace{"1 Jan 1800 00:00:00 +0000", 1, "Jan 1800 00:00:00 +0000", 0,
                 "1800 00:00:00 +0000", "Years after 1900 -100 (1800)", "00:00:00 +0000", "0:0:0 0",
                 "Wed Jan  1 00:00:00 1800\n"}},
      // A two-digit year is the year 99.
      {"Fri, 31 Dec 99 23:59:59 +0000",
       FullTrace{"31 Dec 99 23:59:59 +0000", 31, "Dec 99 23:59:59 +0000", 11, "99 23:59:59 +0000",
                 "Years after 1900 -1801 (99)", "23:59:59 +0000", "23:59:59 0",
                 "Fri Dec 31 23:59:59 99\n"}},
      // A year that cannot be read counts as 0.
      {"Mon, 10 Jan", FullTrace{"10 Jan", 10, "Jan", 0, "Jan", "Years after 1900 -1900 (0)", "Jan",
                                "0:0:0 0", "Mon Jan 10 00:00:00 0\n"}},
      // The largest years: no overflow in the arithmetic.
      {"Mon, 10 Jan 2147483647 12:34:56 +0100",
       FullTrace{"10 Jan 2147483647 12:34:56 +0100", 10, "Jan 2147483647 12:34:56 +0100", 0,
                 "2147483647 12:34:56 +0100", "Years after 1900 2147481747 (2147483647)",
                 "12:34:56 +0100", "12:34:56 1", "Mon Jan 10 12:34:56 2147483647\n"}},
      // Years after 1900 wraps as 32-bit arithmetic does; asctime then has
      // no text for it.
      {"Mon, 10 Jan -2147483648 12:34:56 +0100",
       FullTrace{"10 Jan -2147483648 12:34:56 +0100", 10, "Jan -2147483648 12:34:56 +0100", 0,
                 "-2147483648 12:34:56 +0100", "Years after 1900 2147481748 (-2147483648)",
                 "12:34:56 +0100", "12:34:56 1", ""}},
  };
  for (const auto& c : cases) {
    const Converted converted = ConvertDate(c.date);
    EXPECT_EQ(converted.when, -1) << c.date;
    EXPECT_EQ(converted.trace, c.trace.Text()) << c.date;
  }
}

}  // namespace
