// SPDX-License-Identifier: MIT
#include "tools/AttributeText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/linux/TypeCodeText.h"
#include "tools/TypeNames.h"

namespace {

// Turns type codes and stored bytes into readable text. TypeName(), TypeKeyword() and ValueText()
// look the code up with TypeByCode(); a code without a row falls back to CodeText() or HexBytes(),
// which writes pairs such as "01 ff".
std::string HexBytes(const std::string& bytes) {
  std::string text;
  char digits[4];
  for (unsigned char c : bytes) {
    snprintf(digits, sizeof(digits), "%s%02x", text.empty() ? "" : " ", c);
    text += digits;
  }
  return text;
}

// Cuts at the first NUL, or keeps everything when there is none.
std::string WithoutNul(const std::string& bytes) {
  return bytes.substr(0, strnlen(bytes.data(), bytes.size()));
}

// The four characters of a printable code in quotes, else the code in
// hexadecimal.
std::string CodeText(type_code code) {
  if (IsPrintableTypeCode(code)) return "'" + TypeCodeChars(code) + "'";
  // Holds "0x", eight digits and the NUL.
  char text[11];
  snprintf(text, sizeof(text), "0x%08x", code);
  return text;
}

// Needs at least four bytes; ValueText() checks the size before calling.
std::string NumberText(ValueLayout layout, const std::string& bytes) {
  int32_t value;
  // Copied because the string's bytes need not be aligned for an int32.
  std::memcpy(&value, bytes.data(), sizeof(value));
  std::string text = std::to_string(value);
  if (layout == ValueLayout::kTime) {
    const time_t seconds = value;
    struct tm local;
    char date[64];
    // If the date cannot be formed, the number stands alone.
    if (localtime_r(&seconds, &local) != nullptr &&
        strftime(date, sizeof(date), "%a %b %e %H:%M:%S %Y %Z", &local) > 0)
      text += std::string(" (") + date + ")";
  }
  return text;
}

}  // namespace

std::string TypeName(type_code type) {
  const AttributeType* known = TypeByCode(type);
  return known != nullptr ? known->name : CodeText(type);
}

std::string TypeKeyword(type_code type) {
  const AttributeType* known = TypeByCode(type);
  return known != nullptr ? known->keyword : CodeText(type);
}

std::string ValueText(type_code type, const std::string& bytes) {
  const AttributeType* known = TypeByCode(type);
  if (known == nullptr) return HexBytes(bytes);
  if (known->layout == ValueLayout::kText) return WithoutNul(bytes);
  if (bytes.size() == sizeof(int32_t)) return NumberText(known->layout, bytes);
  return HexBytes(bytes);
}
