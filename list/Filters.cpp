// SPDX-License-Identifier: MIT
#include "list/Filters.h"

#include <fnmatch.h>
#include <strings.h>

#include <cstdio>
#include <ctime>

#include "list/MailText.h"

namespace {

bool GlobMatches(const std::optional<std::string>& glob, std::string_view value) {
  if (!glob) return true;
  // fnmatch takes C strings: a value is matched up to a NUL in it, as
  // the text it was stored as, with its closing NUL, ends there.
  const std::string text(value);
  return ::fnmatch(glob->c_str(), text.c_str(), FNM_CASEFOLD) == 0;
}

// A sender or subject matches as stored or as a mail reader shows it.
bool MailGlobMatches(const std::optional<std::string>& glob, std::string_view value) {
  return !glob || MailTextMatches(*glob, value);
}

bool SameIgnoringCase(const std::string& a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The local time of midnight starting the day; mktime moves days and
// months that run over into the next ones.
bool LocalMidnight(int year, int month, int day, int64_t* time) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  *time = static_cast<int64_t>(t);
  return true;
}

bool IsRealDay(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

bool Passes(const Filters& filters, const MessageSummary& message) {
  if (filters.attachment && !message.hasAttachment) return false;
  if (filters.status && !SameIgnoringCase(*filters.status, message.status)) return false;
  if ((filters.since || filters.before) && !message.hasWhen) return false;
  if (filters.since && message.when < *filters.since) return false;
  if (filters.before && message.when >= *filters.before) return false;
  return MailGlobMatches(filters.from, message.from) && GlobMatches(filters.to, message.to) &&
         MailGlobMatches(filters.subject, message.subject);
}

bool ParseLocalDay(const char* text, int64_t* dayStart, int64_t* nextDayStart) {
  int year = 0, month = 0, day = 0, end = 0;
  for (int i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    if (text[i] == '\0') return false;
    if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
  }
  if (text[10] != '\0') return false;
  if (std::sscanf(text, "%4d-%2d-%2d%n", &year, &month, &day, &end) != 3 || end != 10) return false;
  if (!IsRealDay(year, month, day)) return false;
  return LocalMidnight(year, month, day, dayStart) &&
         LocalMidnight(year, month, day + 1, nextDayStart);
}
