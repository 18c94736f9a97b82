// SPDX-License-Identifier: MIT
// The attribute types the tools know by name: one row for each, giving the
// code stored with a value, the word a command line uses for it, the name
// a listing shows and how its bytes are laid out.
#ifndef TOOLS_TYPE_NAMES_H
#define TOOLS_TYPE_NAMES_H

#include <string>

#include "platform/TypeConstants.h"

// How the bytes of a value of the type are read and written.
enum class ValueLayout {
  kText,   // characters followed by one NUL
  kInt32,  // 4 bytes in the machine's order
  kTime,   // an int32 counting seconds since the epoch
};

struct AttributeType {
  type_code code;
  const char* keyword;  // "string", as addattr -t and catattr say it
  const char* name;     // "Text", as listattr shows it
  ValueLayout layout;
};

// The row for `code`, or nullptr when the tools know no name for it.
const AttributeType* TypeByCode(type_code code);
// The row whose keyword is `keyword`, or nullptr.
const AttributeType* TypeByKeyword(const std::string& keyword);
// The keywords of every row, separated by `separator`, for usage texts.
std::string TypeKeywords(const char* separator);

#endif  // TOOLS_TYPE_NAMES_H
