// SPDX-License-Identifier: MIT
#include "list/QueryDates.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

// The local time at which the day starts; mktime moves days and months
// that run over into the next ones.
bool LocalMidnight(int year, int month, int day, int64_t* time) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // With -1, mktime works out itself whether daylight saving time holds on that day; a fixed 0 or
  // 1 could put the start an hour off.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  *time = static_cast<int64_t>(t);
  return true;
}

// Needed because mktime would accept 2024-02-30 and quietly turn it into March 1. The day's upper
// bound is 29 for February of a leap year: 2000 and 2024 are leap years, 1900 is not.
bool IsRealDay(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The digits of `text` from `at`, exactly `count` of them.
bool Digits(std::string_view text, size_t at, size_t count, int* number) {
  // Checked first, so that the loop cannot read past the end of a short text.
  if (text.size() < at + count) return false;
  *number = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    *number = *number * 10 + (text[i] - '0');
  }
  return true;
}

// The whole day, month or year `text` names (a date, no word).
bool AbsoluteDate(std::string_view text, int64_t* start, int64_t* end) {
  int year = 0, month = 0, day = 0;
  if (!Digits(text, 0, 4, &year)) return false;
  if (text.size() == 4)
    return LocalMidnight(year, 1, 1, start) && LocalMidnight(year + 1, 1, 1, end);
  // The size is tested before text[4] is read. The month must be checked here, since LocalMidnight
  // would take month 13 as January of the next year.
  if (text.size() < 7 || text[4] != '-' || !Digits(text, 5, 2, &month) || month < 1 || month > 12)
    return false;
  // The end is the start of the next month, so December passes month 13 on purpose: 2024-12 ends
  // at 2025-01-01.
  if (text.size() == 7)
    return LocalMidnight(year, month, 1, start) && LocalMidnight(year, month + 1, 1, end);
  if (text.size() != 10 || text[7] != '-' || !Digits(text, 8, 2, &day)) return false;
  // The end comes from the calendar, not from adding 86400 seconds, because a day on which the
  // clocks change is shorter or longer than that.
  return IsRealDay(year, month, day) && LocalMidnight(year, month, day, start) &&
         LocalMidnight(year, month, day + 1, end);
}

// The whole day a word names, counted back from `now`: today, yesterday,
// or N days, weeks, months or years ago.
bool RelativeDay(std::string_view text, int64_t now, int64_t* start, int64_t* end) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return false;
  int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
  if (text == "yesterday") {
    --day;
  } else if (text != "today") {
    // At most six digits are read, which keeps the count at 999999 or less, so that 7 * count
    // still fits an int. A seventh digit then fails the length test below, which wants exactly one
    // letter after the digits.
    size_t digits = 0;
    long count = 0;
    while (digits < text.size() && digits < 6 &&
           std::isdigit(static_cast<unsigned char>(text[digits])))
      count = count * 10 + (text[digits++] - '0');
    if (digits == 0 || digits + 1 != text.size()) return false;
    switch (text.back()) {
      case 'd':
        day -= count;
        break;
      case 'w':
        day -= 7 * count;
        break;
      // The day of the month is kept, and mktime carries over what the month lacks: 1m on
      // 2024-03-31 asks for February 31 and gives March 2.
      case 'm':
        month -= count;
        break;
      case 'y':
        year -= count;
        break;
      default:
        return false;
    }
  }
  return LocalMidnight(year, month, day, start) && LocalMidnight(year, month, day + 1, end);
}

// The absolute form goes first; a text it refuses, such as 3d, is then tried as a word.
bool OneDate(std::string_view text, int64_t now, int64_t* start, int64_t* end) {
  return AbsoluteDate(text, start, end) || RelativeDay(text, now, start, end);
}

}  // namespace

bool ParseDateRange(std::string_view text, int64_t now, int64_t* since, int64_t* before,
                    std::string* why) {
  *since = INT64_MIN;
  *before = INT64_MAX;
  const size_t dots = text.find("..");
  // Without "..", `dots` is npos and both ends are the whole text, so a single date gives its own
  // start and end. For 2024-01..2024-03, `since` is January 1 and `before` is April 1.
  const std::string_view first = text.substr(0, dots);
  const std::string_view last = dots == std::string_view::npos ? text : text.substr(dots + 2);
  if (dots != std::string_view::npos && first.empty() && last.empty())
    return (*why = "a range needs a date at one end at least", false);
  int64_t start = 0, end = 0;
  if (!first.empty()) {
    if (!OneDate(first, now, &start, &end))
      return (*why = "not a date: '" + std::string(first) + "'", false);
    *since = start;
  }
  if (!last.empty()) {
    if (!OneDate(last, now, &start, &end))
      return (*why = "not a date: '" + std::string(last) + "'", false);
    *before = end;
  }
  // Catches ends in the wrong order: 2024-03..2024-01 gives March 1 and February 1.
  if (*since >= *before) return (*why = "the range ends before it starts", false);
  return true;
}

bool ParseLocalDay(const char* text, int64_t* dayStart, int64_t* nextDayStart) {
  const std::string_view day(text);
  // AbsoluteDate also takes years and months; ten characters leave it just the form with a day.
  if (day.size() != 10) return false;
  return AbsoluteDate(day, dayStart, nextDayStart);
}
