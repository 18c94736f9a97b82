// SPDX-License-Identifier: MIT
// The dates of the query language, read in the local time zone: a day
// (2024-03-05), a month (2024-03), a year (2024), today, yesterday, or a
// day counted back from now (3d, 2w, 6m, 1y), each standing for its whole
// day, month or year; and ranges A..B of those, either end open, both ends
// inclusive.
#ifndef LIST_QUERY_DATES_H
#define LIST_QUERY_DATES_H

#include <cstdint>
#include <string>
#include <string_view>

// The moments the date or range `text` covers: from `*since` on and before
// `*before` (INT64_MIN and INT64_MAX for an open end), relative words
// counted back from `now`. False, with the reason in `*why`, when `text` is
// no date.
[[nodiscard]] bool ParseDateRange(std::string_view text, int64_t now, int64_t* since,
                                  int64_t* before, std::string* why);

// Reads a day written YYYY-MM-DD and gives the local times at which it
// starts and at which the next day starts (where a zone skips midnight,
// the first moment of the day that exists). False when `text` is not a
// real day in that layout.
[[nodiscard]] bool ParseLocalDay(const char* text, int64_t* dayStart, int64_t* nextDayStart);

#endif  // LIST_QUERY_DATES_H
