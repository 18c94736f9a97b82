#include "JsonLine.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "MailText.h"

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

const char* const kDecodedAttributes[] = {"MAIL:from", "MAIL:name", "MAIL:subject"};

// The sender's and the subject's values as a mail reader shows them,
// those that differ from the stored text; null when none does.
Json DecodedValues(const MessageFile& file) {
  Json decoded;
  for (const char* name : kDecodedAttributes) {
    const Attribute* attribute = file.Find(name);
    std::string_view text;
    if (attribute == nullptr || !StringValue(*attribute, &text)) continue;
    std::string shown = DecodedMailText(text);
    if (shown != text) decoded[name] = std::move(shown);
  }
  return decoded;
}

}  // namespace

std::string TypeCodeText(type_code type) {
  char text[11];
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((type >> (8 * (3 - i))) & 0xFF);
    if (c < 0x20 || c > 0x7E) {
      std::snprintf(text, sizeof(text), "0x%08X", type);
      return text;
    }
    text[i] = c;
  }
  return std::string(text, 4);
}

std::string JsonLine(const std::string& path, const MessageFile& file) {
  Json object = Json::object();
  object["file"] = path;
  for (const Attribute& attribute : file.attributes) {
    if (attribute.name == "file" || attribute.name == "decoded") continue;
    object[attribute.name] = ValueOf(attribute);
  }
  if (Json decoded = DecodedValues(file); !decoded.is_null())
    object["decoded"] = std::move(decoded);
  // Replacing what is not UTF-8 with U+FFFD, the library takes each
  // maximal ill-formed subsequence as one.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}
