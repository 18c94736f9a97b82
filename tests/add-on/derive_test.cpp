// SPDX-License-Identifier: MIT
// The values computed from the headers, the time and the text: display
// name, reply address, status, attachment flag and the two lengths.
#include <cstdint>
#include <functional>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Runs the stage on the record and returns its trace.
std::string Derive(MailFields& fields) {
  return StageTrace([&](ConverterProbe& probe) { probe.DeriveFields(fields); });
}

// With no Reply-To line the reply address is the From value from its '<'
// on, or all of it.
TEST(DeriveTest, DisplayNameAndDefaultReplyComeFromFrom) {
  const struct {
    const char* from;
    const char* name;
    const char* reply;
  } cases[] = {
      {"John Doe <jd at host>", "John Doe ", "<jd at host>"},
      {"\"John Doe\" <jd at host>", "John Doe ", "<jd at host>"},
      {"<jd at host>", "jd at host", "<jd at host>"},
      {"jd at host", "jd at host", "jd at host"},
      {"\"jd\" at host", "jd at host", "\"jd\" at host"},
      {"", "", ""},
      {"<\"\">", "<\"\">", "<\"\">"},
      {"\"\" <a>", " ", "<a>"},
  };
  for (const auto& c : cases) {
    MailFields fields;
    fields.from = c.from;
    Derive(fields);
    EXPECT_STREQ(fields.name.String(), c.name) << c.from;
    EXPECT_STREQ(fields.reply.String(), c.reply) << c.from;
    EXPECT_STREQ(fields.from.String(), c.from) << c.from;
    EXPECT_STREQ(fields.status.String(), "New") << c.from;
  }
}

// A reply value equal to the In-Reply-To value is cut after its first '.'.
TEST(DeriveTest, ReplyIsReshapedDefaultedOrKept) {
  const struct {
    const char* reply;
    const char* inReplyTo;
    const char* from;
    const char* expected;
  } cases[] = {
      {"<1234.5678 at host>", "<1234.5678 at host>", "A <a>", "<5678 at host>"},
      {"abc.def", "abc.def", "A <a>", "<def>"},
      {"<1.2.3>", "<1.2.3>", "A <a>", "<2.3>"},
      {"<abc at host>", "<abc at host>", "A <a>", "<abc at host>"},
      {".abc", ".abc", "A <a>", ".abc"},
      {"r.s", "x.y", "A <a>", "r.s"},
      {"<r.s>", "", "A <a>", "<r.s>"},
      {"", "", "A <a>", "<a>"},
      {"", "<x.y>", "A <a>", "<a>"},
      {"", "", "a@b", "a@b"},
      {"", "", "<a@b>", "<a@b>"},
  };
  for (const auto& c : cases) {
    MailFields fields;
    fields.from = c.from;
    fields.reply = c.reply;
    fields.inReplyTo = c.inReplyTo;
    Derive(fields);
    EXPECT_STREQ(fields.reply.String(), c.expected)
        << c.reply << " / " << c.inReplyTo << " / " << c.from;
    EXPECT_STREQ(fields.inReplyTo.String(), c.inReplyTo) << c.reply;
  }
}

TEST(DeriveTest, AttachmentOnlyForTheExactTypeAfterTheStart) {
  const struct {
    const char* body;
    int32 hasAttachment;
  } cases[] = {
      {"A: b\r\nContent-Type: multipart/mixed; boundary=x\r\n\r\n", 1},
      {"A: b\r\ncontent-type: multipart/mixed; boundary=x\r\n\r\n", 0},
      {"A: b\r\nContent-Type: multipart/mixed\r\n\r\n", 0},
      {"Content-Type: multipart/mixed; boundary=x\r\n\r\n", 0},
      {"A: b\r\nContent-Type: text/plain\r\n\r\n", 0},
  };
  for (const auto& c : cases) {
    MailFields fields;
    fields.body = c.body;
    Derive(fields);
    EXPECT_EQ(fields.hasAttachment, c.hasAttachment) << c.body;
  }
}

// The header length counts bytes up to the line feed of the empty line,
// the first "\r\n\r" deciding where there is one; the content length is
// characters, a UTF-8 sequence counting as one.
TEST(DeriveTest, LengthsSplitTheTextAtTheEmptyLine) {
  const struct {
    const char* body;
    int32 headerLength;
    int32 contentLength;
  } cases[] = {
      {"A: b\r\n\r\nBody", 7, 5},
      {"A: b\r\nBody", 2, 8},
      {"", 2, -2},
      {"A: b\n\nBody", 5, 5},
      {"A: b\r\n\nBody", 6, 5},
      {"A: b\n\r\nBody", 6, 5},
      {"\nBody", 0, 5},
      {"A: b\n\n\r\n\rBody", 9, 4},
      {"A: b\nBody\n", 2, 8},
      {"A: b\n\r", 2, 4},
      {"S: \xC3\xA9\r\n\r\n\xE2\x82\xACx", 8, 2},
      {"S: x\r\n\r\nA\r\n\r\nB", 7, 7},
      {"A: b\r\n\rc\r\n\r\nBody", 7, 9},
  };
  for (const auto& c : cases) {
    MailFields fields;
    fields.body = c.body;
    Derive(fields);
    EXPECT_EQ(fields.headerLength, c.headerLength) << c.body;
    EXPECT_EQ(fields.contentLength, c.contentLength) << c.body;
  }
}

// The Date value gives way to the decimal time, which is traced.
TEST(DeriveTest, DateBecomesTheDecimalTime) {
  for (const int32 when : {0, 947599500, -1, INT32_MIN, INT32_MAX}) {
    MailFields fields;
    fields.date = "Tue, 11 Jan 2000 09:05:00 -0500";
    fields.when = when;
    const std::string trace = Derive(fields);
    EXPECT_STREQ(fields.date.String(), std::to_string(when).c_str());
    EXPECT_EQ(trace, "when = " + std::to_string(when) + "\n");
    EXPECT_EQ(fields.when, when);
  }
}

}  // namespace
