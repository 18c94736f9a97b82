// SPDX-License-Identifier: MIT
#include "tools/TypeNames.h"

#include <iterator>

namespace {

// Holds the table of known types and finds its rows by code or by keyword. Both lookups compare
// row by row and return pointers into this constant table, which stay valid and are not the
// caller's to free.
constexpr AttributeType kTypes[] = {
    {B_STRING_TYPE, "string", "Text", ValueLayout::kText},
    {B_MIME_STRING_TYPE, "mime", "MIME String", ValueLayout::kText},
    {B_INT32_TYPE, "int32", "Int-32", ValueLayout::kInt32},
    {B_TIME_TYPE, "time", "Time", ValueLayout::kTime},
};

}  // namespace

const AttributeType* TypeByCode(type_code code) {
  for (const AttributeType& type : kTypes)
    if (type.code == code) return &type;
  return nullptr;
}

const AttributeType* TypeByKeyword(const std::string& keyword) {
  for (const AttributeType& type : kTypes)
    if (keyword == type.keyword) return &type;
  return nullptr;
}

std::string TypeKeywords(const char* separator) {
  std::string text;
  for (const AttributeType& type : kTypes) {
    // Skipped for the first row, so ", " gives "string, mime, int32, time".
    if (&type != std::begin(kTypes)) text += separator;
    text += type.keyword;
  }
  return text;
}
