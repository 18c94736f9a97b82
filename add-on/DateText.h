// The two readings and the one writing of dates that the date conversion
// asks of the C library, done directly: the results of sscanf's "%d" and
// "%d:%d:%d %3d" and of asctime, byte for byte, without a format to parse
// for every message converted.
#ifndef ADDON_DATE_TEXT_H
#define ADDON_DATE_TEXT_H

#include <ctime>

// The three-letter names of the days, Sunday first, and of the months, as
// the Date header and asctime both write them.
extern const char* const kDayNames[7];
extern const char* const kMonthNames[12];

// Reads a number at `text` as sscanf's "%d" (or "%3d" with `width` 3)
// does: white space skipped, an optional sign, then decimal digits, at
// most `width` characters of them and the sign when `width` is above 0.
// A value past the range of long becomes the nearest end of it, and is
// then kept in an int as the C library keeps it (its low 32 bits). Returns
// where reading stopped, or nullptr when no number stood there; `*value`
// is then left as it was.
const char* ScanDecimal(const char* text, int width, int* value);

// sscanf(text, "%d:%d:%d %3d", hour, minute, second, zone): each value
// read is stored, the rest are left as they were.
void ScanClockAndZone(const char* text, int* hour, int* minute, int* second, int* zone);

// Room for any text BrokenTimeText makes.
constexpr int kBrokenTimeTextSize = 80;

// The text asctime gives for `time` ("Mon Jan 10 12:34:56 2000\n"), made
// in `buffer`; nullptr where asctime gives none (a year it cannot print).
const char* BrokenTimeText(const struct tm& time, char (&buffer)[kBrokenTimeTextSize]);

#endif  // ADDON_DATE_TEXT_H
