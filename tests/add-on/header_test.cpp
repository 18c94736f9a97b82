// SPDX-License-Identifier: MIT
// Header values: each header found by a search for its name anywhere in the
// text, any letter case, its value running to the next carriage return.
#include <functional>
#include <map>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

const std::pair<const char*, BString MailFields::*> kHeaderFields[] = {
    {"to", &MailFields::to},
    {"cc", &MailFields::cc},
    {"from", &MailFields::from},
    {"reply", &MailFields::reply},
    {"inReplyTo", &MailFields::inReplyTo},
    {"subject", &MailFields::subject},
    {"priority", &MailFields::priority},
    {"mime", &MailFields::mime},
    {"messageId", &MailFields::messageId},
    {"date", &MailFields::date},
};

struct HeaderCase {
  const char* what;
  std::string body;
  std::map<std::string, std::string> values;  // fields not named stay empty
  std::string trace;
};

const HeaderCase kHeaderCases[] = {
    {"all ten, each on its line",
     "To: t\r\nCc: c\r\nFrom: f\r\nReply-To: r\r\nIn-Reply-To: i\r\nSubject: s\r\n"
     "Priority: p\r\nMime-Version: 1.0\r\nMessage-Id: <id@h>\r\nDate: d\r\n\r\nbody\r\n",
     {{"to", "t"},
      {"cc", "c"},
      {"from", "f"},
      {"reply", "r"},
      {"inReplyTo", "i"},
      {"subject", "s"},
      {"priority", "p"},
      {"mime", "1.0"},
      {"messageId", "id@h"},
      {"date", "d"}},
     "Found To:  at 0\nValue is [t]\n"
     "Found Cc:  at 7\nValue is [c]\n"
     "Found From:  at 14\nValue is [f]\n"
     "Found Reply-To:  at 23\nValue is [r]\n"
     "Found In-Reply-To:  at 36\nValue is [i]\n"
     "Found Subject:  at 52\nValue is [s]\n"
     "Found Priority:  at 64\nValue is [p]\n"
     "Found Mime-Version:  at 77\nValue is [1.0]\n"
     "Found Message-Id:  at 96\nValue is [<id@h>]\n"
     "Found Date:  at 116\nValue is [d]\n"},
    {"To inside Reply-To when that comes first",
     "Reply-To: r\r\nTo: t\r\n",
     {{"to", "r"}, {"reply", "r"}},
     "Found To:  at 6\nValue is [r]\nFound Reply-To:  at 0\nValue is [r]\n"},
    {"In-Reply-To gives reply too",
     "From: f\r\nIn-Reply-To: <a.b>\r\n",
     {{"to", "<a.b>"}, {"from", "f"}, {"reply", "<a.b>"}, {"inReplyTo", "<a.b>"}},
     "Found To:  at 18\nValue is [<a.b>]\nFound From:  at 0\nValue is [f]\n"
     "Found Reply-To:  at 12\nValue is [<a.b>]\nFound In-Reply-To:  at 9\nValue is [<a.b>]\n"},
    {"Date inside Resent-Date, From inside Resent-From",
     "Resent-From: x\r\nFrom: f\r\nResent-Date: Mon\r\nDate: Tue\r\n",
     {{"from", "x"}, {"date", "Mon"}},
     "Found From:  at 7\nValue is [x]\nFound Date:  at 32\nValue is [Mon]\n"},
    {"a name in the body",
     "From: f\r\n\r\n> cc: quoted\r\n",
     {{"cc", "quoted"}, {"from", "f"}},
     "Found Cc:  at 13\nValue is [quoted]\nFound From:  at 0\nValue is [f]\n"},
    {"letter case ignored",
     "SUBJECT: Hello\r\nMessage-ID: <X>\r\n",
     {{"subject", "Hello"}, {"messageId", "X"}},
     "Found Subject:  at 0\nValue is [Hello]\nFound Message-Id:  at 16\nValue is [<X>]\n"},
    {"no space after the colon", "Subject:Hello\r\n", {}, ""},
    {"folded header keeps its first line",
     "Subject: one\r\n two\r\n",
     {{"subject", "one"}},
     "Found Subject:  at 0\nValue is [one]\n"},
    {"line feeds and no carriage return",
     "From: f\nSubject: s\n",
     {},
     "Found From:  at 0\nValue is []\nFound Subject:  at 8\nValue is []\n"},
    {"line feeds glued up to a later carriage return",
     "Subject: s\nX: y\n\r\n",
     {{"subject", "sX: y"}},
     "Found Subject:  at 0\nValue is [sX: y]\n"},
    {"header at the very end",
     "From: f\r\nSubject: last",
     {{"from", "f"}},
     "Found From:  at 0\nValue is [f]\nFound Subject:  at 9\nValue is []\n"},
    {"empty value", "Subject: \r\n", {}, "Found Subject:  at 0\nValue is []\n"},
    {"value taken raw",
     "Subject:  \"=?utf-8?Q?Hi?=\" (c)\r\n",
     {{"subject", " \"=?utf-8?Q?Hi?=\" (c)"}},
     "Found Subject:  at 0\nValue is [ \"=?utf-8?Q?Hi?=\" (c)]\n"},
    {"Message-Id without brackets",
     "Message-Id: abc@host\r\n",
     {{"messageId", "abc@host"}},
     "Found Message-Id:  at 0\nValue is [abc@host]\n"},
    {"brackets inside a Message-Id",
     "Message-Id: <a<b>c>\r\n",
     {{"messageId", "abc"}},
     "Found Message-Id:  at 0\nValue is [<a<b>c>]\n"},
    {"no headers at all", "", {}, ""},
};

TEST(HeaderTest, TenHeadersFoundBySearch) {
  for (const HeaderCase& c : kHeaderCases) {
    MailFields fields;
    fields.body = c.body.c_str();
    const std::string trace =
        StageTrace([&](ConverterProbe& probe) { probe.ExtractHeaderFields(fields); });
    EXPECT_EQ(trace, c.trace) << c.what;
    for (const auto& [name, member] : kHeaderFields) {
      const auto expected = c.values.find(name);
      EXPECT_STREQ((fields.*member).String(),
                   expected == c.values.end() ? "" : expected->second.c_str())
          << c.what << ": " << name;
    }
    EXPECT_EQ(fields.body, c.body.c_str()) << c.what << ": the text itself is left alone";
  }
}

// The value is emptied even when the name is not found, so nothing of an
// earlier value is left behind.
TEST(HeaderTest, ExtractAttributeEmptiesTheValueAndTellsWhetherFound) {
  struct {
    const char* name;
    const char* text;
    MailConverter::HeaderSearch result;
    const char* value;
    std::string trace;
  } const cases[] = {
      {"Subject: ", "subject: Hi\r\n", MailConverter::HeaderSearch::kFound, "Hi",
       "Found Subject:  at 0\nValue is [Hi]\n"},
      {"Subject: ", "Subject: \r\n", MailConverter::HeaderSearch::kFound, "",
       "Found Subject:  at 0\nValue is []\n"},
      {"Subject: ", "To: x\r\n", MailConverter::HeaderSearch::kNotFound, "", ""},
  };
  for (const auto& c : cases) {
    const BString text = c.text;
    BString value = "earlier value";
    MailConverter::HeaderSearch result = MailConverter::HeaderSearch::kFound;
    const std::string trace = StageTrace(
        [&](ConverterProbe& probe) { result = probe.ExtractAttribute(c.name, text, value); });
    EXPECT_EQ(static_cast<int32>(result), static_cast<int32>(c.result)) << c.text;
    EXPECT_STREQ(value.String(), c.value) << c.text;
    EXPECT_EQ(trace, c.trace) << c.text;
  }
}

}  // namespace
