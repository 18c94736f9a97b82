// SPDX-License-Identifier: MIT
// Header values: each header the first line of the header block that begins
// with its name and colon, any letter case, its continuation lines unfolded.
#include <functional>
#include <map>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Runs the extraction of the ten header values on small message texts and compares three things:
// the fields filled, the lines traced and the text left behind. This table ties the short names
// used as keys in the cases to members of MailFields, so one loop can check every field, those
// expected to be empty included. The first test drives the whole stage through
// ExtractHeaderFields; the second calls ExtractAttribute for one header at a time, where the
// result and the emptying of the value can be seen directly. Both get their trace from StageTrace.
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

// One text with the outcome expected from it. The fields and the trace are stated separately
// because they can differ: a Message-Id is traced as [<id@h>] but stored as id@h.
struct HeaderCase {
  const char* what;
  std::string body;
  // Keys must be spelled as in kHeaderFields, since the test looks up only those names and an
  // entry under another key would never be compared.
  std::map<std::string, std::string> values;  // fields not named stay empty
  // Compared whole, so it also fixes the order of the searches. It alone tells a header found with
  // an empty value from one that is missing, as both leave the field empty.
  std::string trace;
};

// The trace follows the order of the searches, To first and Date last, not the order in the text:
// with the longer names ending in To, To at 64 is traced before Reply-To at 51. Offsets count
// bytes of the raw text, line ends and folding included. The folded Cc takes 8 + 6 + 4 bytes, so
// Subject is found at 18, although the unfolded value has only 8 characters. Unfolding drops the
// line ends but keeps the blanks that begin a continuation. A change to a body moves the offsets
// of the headers after it.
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
    {"longer names ending in To come first",
     "Delivered-To: d\r\nX-Original-To: x\r\nEnvelope-to: e\r\nReply-To: r\r\nTo: t\r\n",
     {{"to", "t"}, {"reply", "r"}},
     "Found To:  at 64\nValue is [t]\nFound Reply-To:  at 51\nValue is [r]\n"},
    {"In-Reply-To alone fills no reply",
     "From: f\r\nIn-Reply-To: <a.b>\r\n",
     {{"from", "f"}, {"inReplyTo", "<a.b>"}},
     "Found From:  at 0\nValue is [f]\nFound In-Reply-To:  at 9\nValue is [<a.b>]\n"},
    {"Delivery-date, Resent-Date and Resent-From before Date and From",
     "Delivery-date: x\r\nResent-From: y\r\nResent-Date: z\r\nFrom: f\r\nDate: d\r\n",
     {{"from", "f"}, {"date", "d"}},
     "Found From:  at 50\nValue is [f]\nFound Date:  at 59\nValue is [d]\n"},
    {"names in the body and in an attached message",
     "From: f\r\n\r\ncc: quoted\r\nTo: t\r\n\r\nSubject: inner\r\n",
     {{"from", "f"}},
     "Found From:  at 0\nValue is [f]\n"},
    {"a header that comes after one in the body is not taken",
     "Subject: s\n\nTo: body\n",
     {{"subject", "s"}},
     "Found Subject:  at 0\nValue is [s]\n"},
    {"letter case ignored",
     "SUBJECT: Hello\r\nMessage-ID: <X>\r\n",
     {{"subject", "Hello"}, {"messageId", "X"}},
     "Found Subject:  at 0\nValue is [Hello]\nFound Message-Id:  at 16\nValue is [<X>]\n"},
    {"no space after the colon",
     "Subject:Hello\r\n",
     {{"subject", "Hello"}},
     "Found Subject:  at 0\nValue is [Hello]\n"},
    {"the first of two headers of one name",
     "Subject: one\r\nSubject: two\r\n",
     {{"subject", "one"}},
     "Found Subject:  at 0\nValue is [one]\n"},
    {"folded with spaces and tabs",
     "Cc: a,\r\n  b,\r\n\tc\r\nSubject: s\r\n",
     {{"cc", "a,  b,\tc"}, {"subject", "s"}},
     "Found Cc:  at 0\nValue is [a,  b,\tc]\nFound Subject:  at 18\nValue is [s]\n"},
    {"folded right after the colon",
     "Subject:\r\n  long\r\n",
     {{"subject", "long"}},
     "Found Subject:  at 0\nValue is [long]\n"},
    {"the empty line ends the folding",
     "Subject: a\r\n\r\n b\r\n",
     {{"subject", "a"}},
     "Found Subject:  at 0\nValue is [a]\n"},
    {"line feeds only",
     "From: f\nSubject: s\n two\n\nTo: body\n",
     {{"from", "f"}, {"subject", "s two"}},
     "Found From:  at 0\nValue is [f]\nFound Subject:  at 8\nValue is [s two]\n"},
    {"mixed line ends",
     "From: f\r\nSubject: s\n\tt\r\nTo: x\n\r\nCc: body\r\n",
     {{"to", "x"}, {"from", "f"}, {"subject", "s\tt"}},
     "Found To:  at 24\nValue is [x]\nFound From:  at 0\nValue is [f]\n"
     "Found Subject:  at 9\nValue is [s\tt]\n"},
    {"a carriage return inside a line",
     "Subject: a\rb\r\r\n",
     {{"subject", "ab"}},
     "Found Subject:  at 0\nValue is [ab]\n"},
    {"the last line without a line end",
     "From: f\r\nSubject: last",
     {{"from", "f"}, {"subject", "last"}},
     "Found From:  at 0\nValue is [f]\nFound Subject:  at 9\nValue is [last]\n"},
    {"a last carriage return ends the line",
     "Subject: last\r",
     {{"subject", "last"}},
     "Found Subject:  at 0\nValue is [last]\n"},
    {"no empty line: every line is a header line",
     "Subject: s\r\nTo: t",
     {{"to", "t"}, {"subject", "s"}},
     "Found To:  at 12\nValue is [t]\nFound Subject:  at 0\nValue is [s]\n"},
    {"empty values are found",
     "Subject: \r\nTo:\r\n",
     {},
     "Found To:  at 11\nValue is []\nFound Subject:  at 0\nValue is []\n"},
    {"a header that is only a continuation",
     "X-Long: a\r\n Subject: inside\r\n\tTo: inside\r\nFrom: f\r\n",
     {{"from", "f"}},
     "Found From:  at 42\nValue is [f]\n"},
    {"a text that starts with its empty line has no headers", "\r\nSubject: s\r\n", {}, ""},
    {"value taken raw, blanks at its start removed",
     "Subject: \t \"=?utf-8?Q?Hi?=\" (c) \r\n",
     {{"subject", "\"=?utf-8?Q?Hi?=\" (c) "}},
     "Found Subject:  at 0\nValue is [\"=?utf-8?Q?Hi?=\" (c) ]\n"},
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

TEST(HeaderTest, TenHeadersFoundInTheHeaderBlock) {
  for (const HeaderCase& c : kHeaderCases) {
    // New for each case, so that a value left by the case before cannot pass for one found in this
    // text.
    MailFields fields;
    // Passed as a C string, so a case body with a zero byte would be cut there.
    fields.body = c.body.c_str();
    const std::string trace =
        StageTrace([&](ConverterProbe& probe) { probe.ExtractHeaderFields(fields); });
    EXPECT_EQ(trace, c.trace) << c.what;
    // Goes through all ten fields, not just those the case names, so a value that lands in the
    // wrong field fails too.
    for (const auto& [name, member] : kHeaderFields) {
      const auto expected = c.values.find(name);
      // A field without an entry in the case is expected to be empty, which is why the case with
      // two empty headers can list no values.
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
  // The names carry a colon and a space, as the trace shows by the two spaces before "at". The
  // last row holds the name inside a longer one: "To: " must not be found in "Reply-To: x".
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
      {"To: ", "Reply-To: x\r\n", MailConverter::HeaderSearch::kNotFound, "", ""},
  };
  for (const auto& c : cases) {
    const BString text = c.text;
    // Filled beforehand, so that the rows expecting an empty value show that the call cleared it
    // rather than left it alone.
    BString value = "earlier value";
    // Starts as kFound, so the kNotFound rows pass only when the call's own answer replaces it.
    MailConverter::HeaderSearch result = MailConverter::HeaderSearch::kFound;
    // The answer leaves the lambda through the captured result, because what StageTrace returns is
    // the trace.
    const std::string trace = StageTrace(
        [&](ConverterProbe& probe) { result = probe.ExtractAttribute(c.name, text, value); });
    // Compared as numbers, so that a failure prints readable values for the scoped enum.
    EXPECT_EQ(static_cast<int32>(result), static_cast<int32>(c.result)) << c.text;
    EXPECT_STREQ(value.String(), c.value) << c.text;
    // An unsuccessful search is expected to trace nothing at all, while an empty value still gives
    // both lines.
    EXPECT_EQ(trace, c.trace) << c.text;
  }
}

}  // namespace
