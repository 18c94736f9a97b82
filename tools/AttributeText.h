// SPDX-License-Identifier: MIT
// Attribute values as a person reads them, for the attribute tools.
#ifndef TOOLS_ATTRIBUTE_TEXT_H
#define TOOLS_ATTRIBUTE_TEXT_H

#include <string>

#include "platform/TypeConstants.h"

// "Text", "MIME String", "Int-32", "Time", the four characters of another
// printable code in quotes, or the code in hexadecimal.
std::string TypeName(type_code type);
// The short name catattr prints: "string", "mime", "int32", "time", or
// TypeName() for others.
std::string TypeKeyword(type_code type);

// The value decoded: strings as text without their NUL, an int32 as
// decimal, a time as decimal followed by the local date in parentheses,
// anything else (or a number of the wrong size) as hexadecimal bytes.
std::string ValueText(type_code type, const std::string& bytes);

#endif  // TOOLS_ATTRIBUTE_TEXT_H
