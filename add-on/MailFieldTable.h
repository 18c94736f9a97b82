// SPDX-License-Identifier: MIT
// The fields of a conversion's record that come from a header or go into
// a mail attribute, in one table: which header fills each, and under which
// name and type it is stored. The header searches and the attribute writes
// both run from it, each in an order of its own, which is the order the
// trace shows them in and a reader of the trace or of the attributes
// expects.
//
// A new mail attribute is a field in MailFields and a row here; a value no
// header gives is worked out in DerivedFields.cpp.
#ifndef ADDON_MAIL_FIELD_TABLE_H
#define ADDON_MAIL_FIELD_TABLE_H

#include <array>
#include <cstddef>

#include "add-on/MailFields.h"
#include "platform/SupportDefs.h"
#include "platform/TypeConstants.h"

// One field of the record, text or a number.
struct MailField {
  BString MailFields::*text = nullptr;
  int32 MailFields::*number = nullptr;
};

struct MailFieldRow {
  // The header that fills the field (name, colon and space), or nullptr
  // for a field worked out from others; its place among the searches, 1
  // first, 0 for none; the characters taken out of the value it gives.
  const char* header;
  int searchOrder;
  const char* removed;
  MailField field;
  // The attribute that stores the field, or nullptr; its type; its place
  // among the writes, 1 first, 0 for none. Text is B_STRING_TYPE, written
  // with its NUL when not empty and traced; a number is B_INT32_TYPE or
  // B_TIME_TYPE, its 4 bytes in the machine's order, always, untraced.
  const char* attribute;
  type_code type;
  int writeOrder;
};

namespace mail_field_table {

using F = MailFields;
constexpr MailField Text(BString F::*text) { return {text, nullptr}; }
constexpr MailField Number(int32 F::*number) { return {nullptr, number}; }
constexpr type_code kString = B_STRING_TYPE;
constexpr type_code kInt32 = B_INT32_TYPE;
constexpr type_code kTime = B_TIME_TYPE;

// clang-format off
inline constexpr MailFieldRow kRows[] = {
  // header          search removed field                   attribute              type     write
  {"To: ",           1,     "",     Text(&F::to),           "MAIL:to",             kString, 3},
  {"Cc: ",           2,     "",     Text(&F::cc),           "MAIL:cc",             kString, 4},
  {"From: ",         3,     "",     Text(&F::from),         "MAIL:from",           kString, 5},
  {"Reply-To: ",     4,     "",     Text(&F::reply),        "MAIL:reply",          kString, 6},
  {"In-Reply-To: ",  5,     "",     Text(&F::inReplyTo),    nullptr,               0,       0},
  {"Subject: ",      6,     "",     Text(&F::subject),      "MAIL:subject",        kString, 2},
  {"Priority: ",     7,     "",     Text(&F::priority),     "MAIL:priority",       kString, 8},
  {"Mime-Version: ", 8,     "",     Text(&F::mime),         "MAIL:mime",           kString, 14},
  {"Message-Id: ",   9,     "<>",   Text(&F::messageId),    "MAIL:message-id",     kString, 13},
  {"Date: ",         10,    "",     Text(&F::date),         nullptr,               0,       0},
  {nullptr,          0,     "",     Text(&F::name),         "MAIL:name",           kString, 1},
  {nullptr,          0,     "",     Text(&F::status),       "MAIL:status",         kString, 7},
  {nullptr,          0,     "",     Number(&F::when),       "MAIL:when",           kTime,   9},
  {nullptr,          0,     "",     Number(&F::contentLength), "MAIL:content_length", kInt32, 10},
  {nullptr,          0,     "",     Number(&F::headerLength),  "MAIL:header_length",  kInt32, 11},
  {nullptr,          0,     "",     Number(&F::hasAttachment), "MAIL:has_attachment", kInt32, 12},
};
// clang-format on

}  // namespace mail_field_table

inline constexpr const auto& kMailFieldTable = mail_field_table::kRows;

namespace mail_field_table {

// How many rows take part in the order that the column gives.
template <int MailFieldRow::*order>
constexpr size_t CountInOrder() {
  size_t count = 0;
  for (const MailFieldRow& row : kMailFieldTable) count += row.*order > 0 ? 1 : 0;
  return count;
}

// The rows of one order, first to last. An order with a gap, or with a
// place taken twice, does not compile.
template <int MailFieldRow::*order>
constexpr std::array<const MailFieldRow*, CountInOrder<order>()> InOrder() {
  std::array<const MailFieldRow*, CountInOrder<order>()> rows{};
  for (size_t place = 0; place < rows.size(); ++place) {
    // Counted rather than compared with null: with the sanitizers on, the
    // compiler takes no comparison of an address as a constant.
    int taken = 0;
    for (const MailFieldRow& row : kMailFieldTable) {
      if (row.*order != static_cast<int>(place) + 1) continue;
      rows[place] = &row;
      ++taken;
    }
    if (taken != 1) throw "a place of the order is taken by no row or by two";
  }
  return rows;
}

// Each row names one field, searched for only when it is text, stored with
// a type that fits it, and used for a search, a write or both.
constexpr bool RowFits(const MailFieldRow& row) {
  const bool isText = row.field.text != nullptr;
  const bool isNumber = row.field.number != nullptr;
  const bool searched = row.header != nullptr;
  const bool stored = row.attribute != nullptr;
  const bool typeFits =
      isText ? row.type == B_STRING_TYPE : row.type == B_INT32_TYPE || row.type == B_TIME_TYPE;
  return isText != isNumber && searched == (row.searchOrder > 0) && (!searched || isText) &&
         stored == (row.writeOrder > 0) && (!stored || typeFits) && (searched || stored);
}

constexpr bool EveryRowFits() {
  for (const MailFieldRow& row : kMailFieldTable)
    if (!RowFits(row)) return false;
  return true;
}
static_assert(EveryRowFits(), "a row of the mail field table does not fit together");

}  // namespace mail_field_table

// The header searches and the attribute writes, each in its own order.
inline constexpr auto kHeaderSearches = mail_field_table::InOrder<&MailFieldRow::searchOrder>();
inline constexpr auto kAttributeWrites = mail_field_table::InOrder<&MailFieldRow::writeOrder>();

class BNode;

// Writes again the attribute of the number field `number` as its row
// says, untraced as the first time: for a value that changed after the
// attributes were written. False when it could not be stored.
bool RewriteNumberAttribute(BNode& node, const MailFields& fields, int32 MailFields::*number);

#endif  // ADDON_MAIL_FIELD_TABLE_H
