// SPDX-License-Identifier: MIT
#include "list/JsonLine.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "common/Utf8Sequence.h"
#include "list/MailText.h"
#include "platform/linux/TypeCodeText.h"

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

// The library writes the C0 controls as escapes, but DEL and the C1
// controls (U+0080 to U+009F, CSI among them) as they are: those are
// escaped too, so that no line acts on a terminal it is shown on. The
// text is valid UTF-8, in which those are the byte 0x7F and the pairs
// 0xC2 0x80 to 0xC2 0x9F, and only ever inside strings.
std::string EscapeOtherControls(std::string json) {
  const auto isOther = [&json](size_t i) {
    const unsigned char c = static_cast<unsigned char>(json[i]);
    return c == 0x7F || (c == 0xC2 && i + 1 < json.size() &&
                         (static_cast<unsigned char>(json[i + 1]) & 0xE0) == 0x80);
  };
  size_t i = 0;
  while (i < json.size() && !isOther(i)) ++i;
  if (i == json.size()) return json;
  std::string escaped = json.substr(0, i);
  for (; i < json.size(); ++i) {
    if (!isOther(i)) {
      escaped.push_back(json[i]);
      continue;
    }
    const unsigned code = json[i] == 0x7F ? 0x7Fu : static_cast<unsigned char>(json[++i]);
    char text[8];
    std::snprintf(text, sizeof(text), "\\u%04x", code);
    escaped += text;
  }
  return escaped;
}

bool IsUtf8(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t at = 0; at < text.size();) {
    const Utf8Sequence sequence = ReadUtf8Sequence(bytes + at, text.size() - at);
    if (!sequence.valid || sequence.codePoint == 0) return false;
    at += sequence.length;
  }
  return true;
}

std::string Dump(const Json& object) {
  // Replacing what is not UTF-8 with U+FFFD, the library takes each
  // maximal ill-formed subsequence as one.
  return EscapeOtherControls(object.dump(-1, ' ', false, Json::error_handler_t::replace));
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
  if (IsPrintableTypeCode(type)) return TypeCodeChars(type);
  char text[11];
  std::snprintf(text, sizeof(text), "0x%08X", type);
  return text;
}

std::string JsonLine(const std::string& path, const MessageFile& file) {
  Json object = Json::object();
  object["file"] = path;
  const bool exact = IsUtf8(path);
  if (!exact) object["file_bytes"] = Base64(path);
  for (const Attribute& attribute : file.attributes) {
    if (attribute.name == "file" || attribute.name == "decoded" ||
        (!exact && attribute.name == "file_bytes"))
      continue;
    object[attribute.name] = ValueOf(attribute);
  }
  if (Json decoded = DecodedValues(file); !decoded.is_null())
    object["decoded"] = std::move(decoded);
  return Dump(object);
}

std::string ThreadJsonLine(size_t count, bool hasWhen, int32_t newest,
                           const std::vector<std::string>& senders, const std::string& subject,
                           const std::vector<std::string>& files) {
  Json object = Json::object();
  object["count"] = count;
  object["newest"] = hasWhen ? Json(newest) : Json();
  object["senders"] = senders;
  object["subject"] = subject;
  object["files"] = files;
  Json bytes = Json::array();
  bool inexact = false;
  for (const std::string& file : files) {
    const bool exact = IsUtf8(file);
    inexact = inexact || !exact;
    bytes.push_back(exact ? Json() : Json(Base64(file)));
  }
  if (inexact) object["files_bytes"] = std::move(bytes);
  return Dump(object);
}
