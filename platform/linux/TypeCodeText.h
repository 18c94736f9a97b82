// SPDX-License-Identifier: MIT
// A type code as text: its four characters, which the codes the system
// uses are made of ('CSTR' is B_STRING_TYPE), read first byte first.
#ifndef PLATFORM_TYPE_CODE_TEXT_H
#define PLATFORM_TYPE_CODE_TEXT_H

#include <string>

#include "platform/SupportDefs.h"

// The four bytes of the code, most significant first, whatever they are.
inline std::string TypeCodeChars(type_code code) {
  std::string chars;
  for (int shift = 24; shift >= 0; shift -= 8) chars += static_cast<char>((code >> shift) & 0xFF);
  return chars;
}

// Whether each of the four is a printable ASCII character.
inline bool IsPrintableTypeCode(type_code code) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned c = (code >> shift) & 0xFF;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

#endif  // PLATFORM_TYPE_CODE_TEXT_H
