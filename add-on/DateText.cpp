/*
 * Reads decimal numbers out of text and lays out a broken-down time as text, with no format
 * string. ScanClockAndZone chains ScanDecimal calls, each starting where the last one stopped.
 * BrokenTimeText carries one write pointer through the caller's buffer by way of PutText and
 * PutNumber, which neither check for room nor write a NUL.
 */
#include "DateText.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipSpace(const char* text) {
  while (IsSpace(*text)) ++text;
  return text;
}

// Appends `value` in decimal, with at least `digits` digits (zeros before
// them) and, when `width` is larger, spaces before it all.
char* PutNumber(char* at, int value, int digits, int width) {
  char text[16];
  const bool negative = value < 0;
  // Negated as unsigned, so that INT_MIN gives 2147483648 instead of overflowing.
  const unsigned magnitude =
      negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  char* end = std::to_chars(text, text + sizeof(text), magnitude).ptr;
  const int length = static_cast<int>(end - text);
  const int zeros = digits > length ? digits - length : 0;
  const int total = zeros + length + (negative ? 1 : 0);
  for (int i = total; i < width; ++i) *at++ = ' ';
  if (negative) *at++ = '-';
  for (int i = 0; i < zeros; ++i) *at++ = '0';
  std::memcpy(at, text, static_cast<size_t>(length));
  return at + length;
}

char* PutText(char* at, const char* text) {
  const size_t length = std::strlen(text);
  std::memcpy(at, text, length);
  return at + length;
}

}  // namespace

const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char* ScanDecimal(const char* text, int width, int* value) {
  const char* at = SkipSpace(text);
  int left = width > 0 ? width : INT_MAX;
  const bool negative = *at == '-';
  if (*at == '-' || *at == '+') {
    ++at;
    --left;
  }
  // The magnitude, held at the limit once it gets there.
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LONG_MAX) + 1
                                            : static_cast<unsigned long long>(LONG_MAX);
  unsigned long long magnitude = 0;
  const char* const digits = at;
  for (; left > 0 && IsDigit(*at); ++at, --left) {
    const unsigned digit = static_cast<unsigned>(*at - '0');
    // The test divides before anything is multiplied, so the product cannot wrap; further digits
    // are still consumed at the limit.
    magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
  }
  if (at == digits) return nullptr;
  // Only the low 32 bits survive: 4294967297 gives 1, and where long has 64 bits a number held at
  // the top gives -1, one held at the bottom 0.
  const unsigned long long bits = negative ? 0ull - magnitude : magnitude;
  *value = static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(bits)));
  return at;
}

void ScanClockAndZone(const char* text, int* hour, int* minute, int* second, int* zone) {
  const char* at = ScanDecimal(text, 0, hour);
  if (at == nullptr || *at != ':') return;
  at = ScanDecimal(at + 1, 0, minute);
  if (at == nullptr || *at != ':') return;
  at = ScanDecimal(at + 1, 0, second);
  if (at == nullptr) return;
  // White space does not count towards the 3 characters but the sign does: " +0100" gives 1, read
  // from "+01".
  ScanDecimal(at, 3, zone);
}

const char* BrokenTimeText(const struct tm& time, char (&buffer)[kBrokenTimeTextSize]) {
  if (time.tm_year > INT_MAX - 1900) return nullptr;
  const bool knownDay = time.tm_wday >= 0 && time.tm_wday < 7;
  const bool knownMonth = time.tm_mon >= 0 && time.tm_mon < 12;
  // Five numbers of at most 11 characters, two names of 3, the separators and the NUL come to 68,
  // within the buffer.
  char* at = PutText(buffer, knownDay ? kDayNames[time.tm_wday] : "???");
  *at++ = ' ';
  at = PutText(at, knownMonth ? kMonthNames[time.tm_mon] : "???");
  // The width supplies the gap after the month: 5 becomes "  5", but a day of three characters,
  // such as 100, follows it directly.
  at = PutNumber(at, time.tm_mday, 1, 3);
  *at++ = ' ';
  at = PutNumber(at, time.tm_hour, 2, 0);
  *at++ = ':';
  at = PutNumber(at, time.tm_min, 2, 0);
  *at++ = ':';
  at = PutNumber(at, time.tm_sec, 2, 0);
  *at++ = ' ';
  at = PutNumber(at, 1900 + time.tm_year, 1, 0);
  *at++ = '\n';
  *at = '\0';
  return buffer;
}
