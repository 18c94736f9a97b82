#include "AttributeText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

std::string HexBytes(const std::string& bytes) {
  std::string text;
  char digits[4];
  for (unsigned char c : bytes) {
    snprintf(digits, sizeof(digits), "%s%02x", text.empty() ? "" : " ", c);
    text += digits;
  }
  return text;
}

std::string WithoutNul(const std::string& bytes) {
  return bytes.substr(0, strnlen(bytes.data(), bytes.size()));
}

}  // namespace

std::string TypeName(type_code type) {
  switch (type) {
    case B_STRING_TYPE:
      return "Text";
    case B_MIME_STRING_TYPE:
      return "MIME String";
    case B_INT32_TYPE:
      return "Int-32";
    case B_TIME_TYPE:
      return "Time";
  }
  char text[16];
  bool printable = true;
  for (int shift = 24; shift >= 0; shift -= 8) {
    unsigned c = (type >> shift) & 0xFF;
    printable = printable && c >= 0x20 && c < 0x7F;
  }
  if (printable)
    snprintf(text, sizeof(text), "'%c%c%c%c'", (type >> 24) & 0xFF, (type >> 16) & 0xFF,
             (type >> 8) & 0xFF, type & 0xFF);
  else
    snprintf(text, sizeof(text), "0x%08x", type);
  return text;
}

std::string TypeKeyword(type_code type) {
  switch (type) {
    case B_STRING_TYPE:
      return "string";
    case B_MIME_STRING_TYPE:
      return "mime";
    case B_INT32_TYPE:
      return "int32";
    case B_TIME_TYPE:
      return "time";
  }
  return TypeName(type);
}

std::string ValueText(type_code type, const std::string& bytes) {
  if (type == B_STRING_TYPE || type == B_MIME_STRING_TYPE) return WithoutNul(bytes);
  if ((type == B_INT32_TYPE || type == B_TIME_TYPE) && bytes.size() == sizeof(int32_t)) {
    int32_t value;
    std::memcpy(&value, bytes.data(), sizeof(value));
    std::string text = std::to_string(value);
    if (type == B_TIME_TYPE) {
      const time_t seconds = value;
      struct tm local;
      char date[64];
      if (localtime_r(&seconds, &local) != nullptr &&
          strftime(date, sizeof(date), "%a %b %e %H:%M:%S %Y %Z", &local) > 0)
        text += std::string(" (") + date + ")";
    }
    return text;
  }
  return HexBytes(bytes);
}
