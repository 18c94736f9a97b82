// SPDX-License-Identifier: MIT
#include "add-on/DateValue.h"

#include <cstdint>
#include <cstring>

namespace {

const char* const kDayNames[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
const char* const kMonthNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};

struct ZoneName {
  const char* name;
  int hours;  // east of UTC
};
const ZoneName kZoneNames[] = {{"ut", 0},   {"gmt", 0},  {"z", 0},    {"est", -5},
                               {"edt", -4}, {"cst", -6}, {"cdt", -5}, {"mst", -7},
                               {"mdt", -6}, {"pst", -8}, {"pdt", -7}};

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
bool IsLetter(char c) { return FoldCase(c) >= 'a' && FoldCase(c) <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the value from its start to its end; at the end Peek answers NUL,
// which is no letter, digit or blank.
class DateReader {
 public:
  DateReader(const char* text, int32 length) : at_(text), end_(text + length) {}

  char Peek() const { return at_ < end_ ? *at_ : '\0'; }
  void Skip() { ++at_; }
  // Skips spaces and tabs; answers how many.
  int SkipBlanks() {
    int count = 0;
    for (; IsBlank(Peek()); Skip()) ++count;
    return count;
  }
  // Reads a run of digits into `value` (its first nine only count, more
  // being out of every range); answers how many.
  int Digits(int64_t* value) {
    int count = 0;
    *value = 0;
    for (; IsDigit(Peek()); Skip(), ++count)
      if (count < 9) *value = *value * 10 + (Peek() - '0');
    return count;
  }
  // Reads a run of letters; answers where it begins and how long it is.
  int Letters(const char** word) {
    *word = at_;
    int count = 0;
    for (; IsLetter(Peek()); Skip()) ++count;
    return count;
  }

 private:
  const char* at_;
  const char* end_;
};

// The index of the name that the word's first three letters spell, or -1.
template <size_t N>
int NameIndex(const char* word, int length, const char* const (&names)[N]) {
  if (length < 3) return -1;
  for (size_t i = 0; i < N; ++i) {
    int same = 0;
    while (same < 3 && FoldCase(word[same]) == names[i][same]) ++same;
    if (same == 3) return static_cast<int>(i);
  }
  return -1;
}

struct CivilTime {
  int64_t year = 0;
  int month = 0;  // 1 to 12
  int64_t day = 0;
  int64_t hour = 0;
  int64_t minute = 0;
  int64_t second = 0;
  int64_t zoneSeconds = 0;  // east of UTC
};

bool IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int64_t DaysInMonth(int64_t year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// An optional weekday word with its comma. False for a word that is no
// weekday, or a weekday without a comma.
bool ReadWeekday(DateReader& reader) {
  if (!IsLetter(reader.Peek())) return true;
  const char* word = nullptr;
  const int length = reader.Letters(&word);
  if (NameIndex(word, length, kDayNames) < 0) return false;
  reader.SkipBlanks();
  if (reader.Peek() != ',') return false;
  reader.Skip();
  reader.SkipBlanks();
  return true;
}

// Day, month and year, each followed by the blanks that part them from
// what comes next.
bool ReadDate(DateReader& reader, CivilTime* time) {
  int64_t value = 0;
  const int dayDigits = reader.Digits(&value);
  time->day = value;
  if (dayDigits < 1 || dayDigits > 2 || reader.SkipBlanks() == 0) return false;
  const char* word = nullptr;
  const int length = reader.Letters(&word);
  const int month = NameIndex(word, length, kMonthNames);
  if (month < 0 || reader.SkipBlanks() == 0) return false;
  time->month = month + 1;
  const int yearDigits = reader.Digits(&value);
  if (yearDigits < 2 || yearDigits > 4 || reader.SkipBlanks() == 0) return false;
  // Two digits: 1950 to 2049; three: counted from 1900; four as written.
  if (yearDigits == 2) value += value < 50 ? 2000 : 1900;
  if (yearDigits == 3) value += 1900;
  time->year = value;
  return value > 0 && time->day >= 1 && time->day <= DaysInMonth(value, time->month);
}

// Hours of one or two digits, minutes of two, and optional seconds of two,
// the last not followed by a digit or a colon.
bool ReadClock(DateReader& reader, CivilTime* time) {
  const int hourDigits = reader.Digits(&time->hour);
  if (hourDigits < 1 || hourDigits > 2 || reader.Peek() != ':') return false;
  reader.Skip();
  if (reader.Digits(&time->minute) != 2) return false;
  if (reader.Peek() == ':') {
    reader.Skip();
    if (reader.Digits(&time->second) != 2 || reader.Peek() == ':') return false;
  }
  // 60 is a leap second, which counts as the first of the next minute.
  return time->hour <= 23 && time->minute <= 59 && time->second <= 60;
}

// The zone after the clock: "+hhmm" or "-hhmm", or a known name; anything
// else, or nothing, leaves UTC.
void ReadZone(DateReader& reader, CivilTime* time) {
  reader.SkipBlanks();
  const char sign = reader.Peek();
  if (sign == '+' || sign == '-') {
    reader.Skip();
    int64_t hhmm = 0;
    if (reader.Digits(&hhmm) != 4) return;
    const int64_t seconds = hhmm / 100 * 3600 + hhmm % 100 * 60;
    time->zoneSeconds = sign == '+' ? seconds : -seconds;
    return;
  }
  const char* word = nullptr;
  const int length = reader.Letters(&word);
  for (const ZoneName& zone : kZoneNames) {
    if (std::strlen(zone.name) != static_cast<size_t>(length)) continue;
    int same = 0;
    while (same < length && FoldCase(word[same]) == zone.name[same]) ++same;
    if (same == length) time->zoneSeconds = zone.hours * int64_t{3600};
  }
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar, by
// counting from March, which puts the leap day at a year's end.
int64_t DaysFromCivil(int64_t year, int month, int64_t day) {
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

int32 DateValueSeconds(const char* text, int32 length) {
  DateReader reader(text, length);
  CivilTime time;
  reader.SkipBlanks();
  if (!ReadWeekday(reader) || !ReadDate(reader, &time) || !ReadClock(reader, &time)) return 0;
  ReadZone(reader, &time);
  const int64_t seconds = DaysFromCivil(time.year, time.month, time.day) * 86400 +
                          time.hour * 3600 + time.minute * 60 + time.second - time.zoneSeconds;
  if (seconds < INT32_MIN || seconds > INT32_MAX) return 0;
  return static_cast<int32>(seconds);
}
