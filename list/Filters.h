// SPDX-License-Identifier: MIT
// Which messages a listing keeps. Every filter given must hold.
#ifndef LIST_FILTERS_H
#define LIST_FILTERS_H

#include <cstdint>
#include <optional>
#include <string>

#include "list/MessageSummary.h"

struct Filters {
  // Shell globs matched against the whole value, letter case ignored; a
  // missing attribute counts as an empty value. The sender and the
  // subject match as stored or decoded (MailTextMatches).
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> subject;
  // The status itself, letter case ignored.
  std::optional<std::string> status;
  // Times from `since` on, and before `before`; a message without a time
  // fails either.
  std::optional<int64_t> since;
  std::optional<int64_t> before;
  bool attachment = false;  // only messages that have one
};

// Whether the message passes every filter that is set.
bool Passes(const Filters& filters, const MessageSummary& message);

// Reads a day written YYYY-MM-DD and gives the local times at which it
// starts and at which the next day starts (where a zone skips midnight,
// the first moment of the day that exists). False when `text` is not a
// real day in that layout.
[[nodiscard]] bool ParseLocalDay(const char* text, int64_t* dayStart, int64_t* nextDayStart);

#endif  // LIST_FILTERS_H
