// SPDX-License-Identifier: MIT
// One message as a line of JSON: typed values, other types kept as bytes,
// and what is not UTF-8 replaced as the Unicode standard recommends,
// checked against the decoder that the terminal listing uses.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/DisplayText.h"
#include "list/JsonLine.h"
#include "tests/support/TestSupport.h"

namespace {

MessageFile FileWith(std::vector<Attribute> attributes) {
  MessageFile file;
  file.attributes = std::move(attributes);
  return file;
}

struct ValueCase {
  Attribute attribute;
  std::string json;  // the member as it is written
};

const ValueCase kValueCases[] = {
    {{"MAIL:subject", B_STRING_TYPE, std::string("Lunch", 6)}, R"("MAIL:subject":"Lunch")"},
    {{"MAIL:subject", B_STRING_TYPE, "no NUL"}, R"("MAIL:subject":"no NUL")"},
    {{"MAIL:subject", B_STRING_TYPE, std::string("", 1)}, R"("MAIL:subject":"")"},
    {{"MAIL:subject", B_STRING_TYPE, std::string("a\0b\0", 4)}, R"("MAIL:subject":"a\u0000b")"},
    {{"BEOS:TYPE", B_MIME_STRING_TYPE, std::string("text/x-email", 13)},
     R"("BEOS:TYPE":"text/x-email")"},
    {{"MAIL:when", B_TIME_TYPE, Int32Bytes(-2147483647 - 1)}, R"("MAIL:when":-2147483648)"},
    {{"MAIL:header_length", B_INT32_TYPE, Int32Bytes(2147483647)},
     R"("MAIL:header_length":2147483647)"},
    {{"MAIL:when", B_TIME_TYPE, std::string(8, '\0')},
     R"("MAIL:when":{"base64":"AAAAAAAAAAA=","type":"TIME"})"},
    {{"MAIL:flag", B_INT32_TYPE, ""}, R"("MAIL:flag":{"base64":"","type":"LONG"})"},
    {{"MAIL:raw", 0x52415754, "\xFB\xFF"}, R"("MAIL:raw":{"base64":"+/8=","type":"RAWT"})"},
    {{"MAIL:raw", 0x00FF0041, "abc"}, R"("MAIL:raw":{"base64":"YWJj","type":"0x00FF0041"})"},
    {{"MAIL:n\xE9", B_STRING_TYPE, "v\xE9"}, "\"MAIL:n\xEF\xBF\xBD\":\"v\xEF\xBF\xBD\""},
    // Controls of every kind, a terminal's CSI in C1 among them, and text
    // around them as it is.
    {{"MAIL:\x1B]0;x\x07", B_STRING_TYPE, std::string("\xC2\x9B") + "31m\x7F\xC2\xA0\xC3\xA9"},
     std::string(R"("MAIL:\u001b]0;x\u0007":"\u009b31m\u007f)") + "\xC2\xA0\xC3\xA9\""},
};

TEST(JsonLine, WritesEachAttributeWithItsTypedValue) {
  for (const ValueCase& c : kValueCases) {
    EXPECT_EQ(JsonLine("/in/m", FileWith({c.attribute})), "{" + c.json + R"(,"file":"/in/m"})")
        << c.attribute.name;
  }
}

TEST(JsonLine, ThePathIsTheFileMemberEvenAgainstAnAttributeOfThatName) {
  EXPECT_EQ(JsonLine("/in/\"m\"\n", FileWith({{"file", B_STRING_TYPE, "x"}})),
            R"({"file":"/in/\"m\"\n"})");
  EXPECT_EQ(JsonLine("/in/m", MessageFile()), R"({"file":"/in/m"})");
}

// The string as JSON would write it, U+FFFD for each maximal ill-formed
// subsequence that the decoder finds, and the JSON escapes for the rest.
std::string ExpectedJsonString(const std::string& bytes) {
  std::string json = "\"";
  for (size_t at = 0; at < bytes.size();) {
    const DecodedChar c = DecodeUtf8(bytes, at);
    if (!c.valid) {
      json += "\xEF\xBF\xBD";
    } else if (c.codePoint == '"' || c.codePoint == '\\') {
      json += '\\';
      json += static_cast<char>(c.codePoint);
    } else if (c.codePoint < 0x20 || c.codePoint == 0x7F ||
               (c.codePoint >= 0x80 && c.codePoint < 0xA0)) {
      static const char* kShort[] = {"b", "t", "n", "", "f", "r"};
      if (c.codePoint >= 8 && c.codePoint <= 13 && c.codePoint != 11) {
        json += std::string("\\") + kShort[c.codePoint - 8];
      } else {
        char escape[8];
        snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(c.codePoint));
        json += escape;
      }
    } else {
      json.append(bytes, at, c.length);
    }
    at += c.length;
  }
  return json + "\"";
}

TEST(JsonLine, ReplacesEachMaximalIllFormedSubsequenceOnce) {
  // Random bytes weighted towards the lead and continuation bytes of
  // UTF-8, so that well-formed, truncated and overlong sequences all come.
  std::mt19937 random(20240613);
  const unsigned char kBytes[] = {'a',  '"',  '\\', 0x01, 0x0A, 0x7F, 0x80, 0x8F,
                                  0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0,
                                  0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  std::uniform_int_distribution<size_t> pick(0, sizeof(kBytes) - 1);
  for (int round = 0; round < 5000; ++round) {
    std::string value;
    for (int i = 0; i < 12; ++i) value += static_cast<char>(kBytes[pick(random)]);
    const std::string line = JsonLine("p", FileWith({{"v", B_STRING_TYPE, value + '\0'}}));
    ASSERT_EQ(line, "{\"file\":\"p\",\"v\":" + ExpectedJsonString(value) + "}")
        << ::testing::PrintToString(value);
  }
}

TEST(JsonLine, NamesTypeCodesByTheirCharactersWhenPrintable) {
  EXPECT_EQ(TypeCodeText(B_STRING_TYPE), "CSTR");
  EXPECT_EQ(TypeCodeText(0x20202020), "    ");
  EXPECT_EQ(TypeCodeText(0x7E414243), "~ABC");
  EXPECT_EQ(TypeCodeText(0x7F414243), "0x7F414243");
  EXPECT_EQ(TypeCodeText(0), "0x00000000");
}

}  // namespace
