// SPDX-License-Identifier: MIT
// One whole message read: the lunch note of the samples, from its text to
// the time value, with the trace in the order the stages print it and the
// values they leave in the record.
#include <string>

#include "platform/Entry.h"
#include "platform/File.h"
#include "tests/support/LunchNote.h"
#include "tests/support/TestSupport.h"

namespace {

// The reading stages run one by one as a conversion runs them, in zones
// with and without a daylight-saving rule, which change nothing; the trace
// is read and the record looked at after the last.
TEST(TraceTest, LunchNoteTracesEveryReadingStageInOrderAndFillsTheRecord) {
  ASSERT_EQ(ReadFile(kLunchPath).size(), 118u);
  for (const char* zone : {"UTC", "America/New_York", "Europe/Berlin"}) {
    SCOPED_TRACE(zone);
    const ScopedTimeZone timeZone(zone);
    MailFields fields;
    bool goesOn = false;
    const std::string trace = StageTrace([&](ConverterProbe& probe) {
      const entry_ref ref(kLunchPath);
      const BEntry entry(&ref);
      BFile file;
      goesOn = probe.LoadMessageText(entry, file, fields);
      probe.ExtractHeaderFields(fields);
      fields.when = probe.GetDateValue(fields.date);
      probe.DeriveFields(fields);
    });
    const int32 when = kLunchTime;
    EXPECT_EQ(trace, LunchReadingTrace(when));
    ASSERT_TRUE(goesOn);

    EXPECT_EQ(std::string(fields.body.String(), static_cast<size_t>(fields.body.Length())),
              ReadFile(kLunchPath));
    EXPECT_STREQ(fields.to.String(), "Friend <friend>");
    EXPECT_STREQ(fields.cc.String(), "");
    EXPECT_STREQ(fields.from.String(), "Box Owner <owner.home>");
    EXPECT_STREQ(fields.reply.String(), "<owner.home>");
    EXPECT_STREQ(fields.inReplyTo.String(), "");
    EXPECT_STREQ(fields.subject.String(), "Lunch");
    EXPECT_STREQ(fields.priority.String(), "");
    EXPECT_STREQ(fields.mime.String(), "");
    EXPECT_STREQ(fields.messageId.String(), "");
    EXPECT_STREQ(fields.date.String(), std::to_string(when).c_str());
    EXPECT_EQ(fields.when, when);
    EXPECT_STREQ(fields.name.String(), "Box Owner ");
    EXPECT_STREQ(fields.status.String(), "New");
    EXPECT_EQ(fields.hasAttachment, 0);
    EXPECT_EQ(fields.headerLength, 107);
    EXPECT_EQ(fields.contentLength, 11);
  }
}

}  // namespace
