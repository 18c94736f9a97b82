// SPDX-License-Identifier: MIT
// The one table of the values kept for each message: a row names the
// member of MessageSummary, the column of the index that keeps it, the
// attribute it is read from, and the query prefixes that search it. The
// index's schema, the binding and reading of its rows, the attributes a
// listing reads and the prefixes of the query language all come from it;
// a new value is one row here.
#ifndef INDEX_COLUMN_TABLE_H
#define INDEX_COLUMN_TABLE_H

#include <cstddef>
#include <string_view>

#include "index/MessageSummary.h"

enum class ColumnKind { kFlag, kTime, kText };

// How a query prefix matches the column's value.
enum class Matching {
  kNone,   // not searched by a prefix
  kWords,  // words at word boundaries, letter case ignored
  kStems,  // the same, as English stems (the porter stemmer)
  kWhole,  // the whole value, letter case ignored
  kExact,  // the whole value, byte for byte
  kTime,   // a day, a month, a year, a range or a relative word
  kFlag,   // a word that names the flag
};

struct Column {
  const char* sql;        // its column in the index
  const char* attribute;  // the attribute it is read from; null: not one
  ColumnKind kind;
  bool MessageSummary::*flag;
  int32_t MessageSummary::*number;
  std::string_view MessageSummary::*text;
  // The query prefixes that search it, each followed by a space ("to cc ");
  // "" for none.
  const char* prefixes;
  Matching matching;
  bool bareWord;  // a word without a prefix searches it too
};

constexpr Column FlagColumn(const char* sql, const char* attribute, bool MessageSummary::*flag,
                            const char* prefixes = "") {
  return {sql,     attribute, ColumnKind::kFlag, flag,
          nullptr, nullptr,   prefixes,          *prefixes ? Matching::kFlag : Matching::kNone,
          false};
}
constexpr Column TimeColumn(const char* sql, const char* attribute, int32_t MessageSummary::*number,
                            const char* prefixes) {
  return {sql,     attribute, ColumnKind::kTime, nullptr, number,
          nullptr, prefixes,  Matching::kTime,   false};
}
constexpr Column TextColumn(const char* sql, const char* attribute,
                            std::string_view MessageSummary::*text, const char* prefixes = "",
                            Matching matching = Matching::kNone, bool bareWord = false) {
  return {sql, attribute, ColumnKind::kText, nullptr, nullptr, text, prefixes, matching, bareWord};
}

using S = MessageSummary;
inline constexpr Column kColumns[] = {
    FlagColumn("may_be_mail", nullptr, &S::mayBeMail),
    FlagColumn("has_when", nullptr, &S::hasWhen),
    TimeColumn("time", "MAIL:when", &S::when, "date "),
    FlagColumn("has_attachment", "MAIL:has_attachment", &S::hasAttachment, "has "),
    TextColumn("status", "MAIL:status", &S::status, "status ", Matching::kWhole),
    TextColumn("sender", nullptr, &S::sender),
    TextColumn("sender_address", "MAIL:from", &S::from, "from ", Matching::kWords, true),
    TextColumn("recipients", "MAIL:to", &S::to, "to ", Matching::kWords),
    TextColumn("copies_to", "MAIL:cc", &S::cc, "to cc ", Matching::kWords),
    TextColumn("subject", "MAIL:subject", &S::subject, "subject ", Matching::kStems, true),
    TextColumn("message_id", "MAIL:message-id", &S::messageId, "id ", Matching::kExact),
    TextColumn("in_reply_to", nullptr, &S::inReplyTo),
    TextColumn("refs", nullptr, &S::references),
    TextColumn("text_hash", nullptr, &S::textHash),
};
inline constexpr size_t kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);

// The name the display name is kept under; the sender column is it, or
// MAIL:from when it is empty.
inline constexpr char kDisplayNameAttribute[] = "MAIL:name";

// Whether `prefixes` (as in Column::prefixes) holds `prefix`.
bool HasPrefix(const char* prefixes, std::string_view prefix);

#endif  // INDEX_COLUMN_TABLE_H
