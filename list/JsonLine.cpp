#include "JsonLine.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "TypeCodeText.h"

namespace {

using Json = nlohmann::json;

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t at = 0; at < bytes.size(); at += 3) {
    const size_t count = std::min<size_t>(3, bytes.size() - at);
    uint32_t group = 0;
    for (size_t i = 0; i < 3; ++i)
      group = (group << 8) | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0);
    for (size_t i = 0; i < 4; ++i)
      text.push_back(i <= count ? kDigits[(group >> (18 - 6 * i)) & 0x3F] : '=');
  }
  return text;
}

Json ValueOf(const Attribute& attribute) {
  std::string_view text;
  if (StringValue(attribute, &text)) return std::string(text);
  int32_t number = 0;
  if (NumberValue(attribute, B_INT32_TYPE, &number) || NumberValue(attribute, B_TIME_TYPE, &number))
    return number;
  Json raw = Json::object();
  raw["type"] = TypeCodeText(attribute.type);
  raw["base64"] = Base64(attribute.value);
  return raw;
}

}  // namespace

std::string TypeCodeText(type_code type) {
  if (IsPrintableTypeCode(type)) return TypeCodeChars(type);
  char text[11];
  std::snprintf(text, sizeof(text), "0x%08X", type);
  return text;
}

std::string JsonLine(const std::string& path, const MessageFile& file) {
  Json object = Json::object();
  object["file"] = path;
  for (const Attribute& attribute : file.attributes) {
    if (attribute.name == "file") continue;
    object[attribute.name] = ValueOf(attribute);
  }
  // Replacing what is not UTF-8 with U+FFFD, the library takes each
  // maximal ill-formed subsequence as one.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}
