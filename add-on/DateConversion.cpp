// SPDX-License-Identifier: MIT
// The Date header to seconds since the epoch: the instant the value names,
// its zone applied, whatever zone the machine is set to. The trace reads
// the value part by part, each cut at the next space, and prints what it
// read; the instant is read apart from it (DateValue.h), by the rules of
// Internet mail, which the trace's simple cuts do not follow.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>

#include "add-on/DateValue.h"
#include "add-on/MailConverter.h"

namespace {

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The index of the first name that the text starts with, ignoring letter
// case, or -1.
template <size_t N>
int MatchName(const BString& text, const char* const (&names)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (text.ICompare(names[i], 3) == 0) return static_cast<int>(i);
  return -1;
}

// Removes everything up to and including the first space; a text without
// one stays as it is (-1 + 1 removes nothing).
void CutAtSpace(BString& text) { text.Remove(0, text.FindFirst(" ") + 1); }

// A year far from 1900 must not overflow: the difference wraps as 32-bit
// machine arithmetic does.
int WrappingYearsAfter1900(int year) {
  const int64_t difference = static_cast<int64_t>(year) - 1900;
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(difference)));
}

// Prints what the cuts read of a value that begins with a weekday, up to
// the month when there is none where the cuts look for it. Prints nothing
// for a value that does not begin with a weekday.
void TraceDate(BString date) {
  struct tm broken = {};
  const int weekday = MatchName(date, kDayNames);
  if (weekday < 0) return;
  broken.tm_wday = weekday;

  CutAtSpace(date);
  printf("1 [%s]\n", date.String());
  // A number that cannot be read counts as 0.
  int day = 0;
  sscanf(date.String(), "%d", &day);
  broken.tm_mday = day;
  printf("Day = %d\n", broken.tm_mday);

  CutAtSpace(date);
  printf("2 [%s]\n", date.String());
  const int month = MatchName(date, kMonthNames);
  if (month < 0) {
    printf("Unrecognise month\n");
    return;
  }
  broken.tm_mon = month;
  printf("Month %d\n", broken.tm_mon);

  CutAtSpace(date);
  printf("3 [%s]\n", date.String());
  int year = 0;
  sscanf(date.String(), "%d", &year);
  broken.tm_year = WrappingYearsAfter1900(year);
  printf("Years after 1900 %d (%d)\n", broken.tm_year, year);

  CutAtSpace(date);
  printf("4 [%s]\n", date.String());
  int hour = 0;
  int minute = 0;
  int second = 0;
  int zone = 0;
  sscanf(date.String(), "%d:%d:%d %3d", &hour, &minute, &second, &zone);
  broken.tm_hour = hour;
  broken.tm_min = minute;
  broken.tm_sec = second;
  printf("HH:MM:SS GMT = %d:%d:%d %d\n", hour, minute, second, zone);

  // asctime gives no text for a year it cannot print.
  const char* text = asctime(&broken);
  printf("Reconstructed time %s\n", text != nullptr ? text : "");
}

}  // namespace

int32 MailConverter::GetDateValue(BString date) {
  const int32 seconds = DateValueSeconds(date.String(), date.Length());
  TraceDate(std::move(date));
  return seconds;
}
