// The converter's life and its walk over the selection.
#include "Entry.h"
#include "Message.h"
#include "TestSupport.h"

namespace {

// Hands the converter a message of refs and checks what it prints and what it leaves in the inbox.
// The capture starts before the converter is made and is finished after the converter's own scope
// has closed, so that whatever it prints while being made or destroyed is in the trace as well.
class WalkTest : public TempFolderTest {};

TEST_F(WalkTest, MessageWithoutRefsPrintsOnlyStartAndFinish) {
  StdoutCapture capture;
  {
    BMessage message(B_REFS_RECEIVED);
    MailConverter converter;
    converter.RefsReceived(&message);
  }
  EXPECT_EQ(capture.Finish(), "Started\nFinished\n");
  EXPECT_TRUE(InboxNames().empty());
}

TEST_F(WalkTest, UnreadableEntryBetweenTwoMessagesIsReportedAndSkipped) {
  const std::string first = WriteFile("a.txt", "From: A <a>\r\n\r\none\r\n");
  const std::string third = WriteFile("c.txt", "From: C <c>\r\n\r\nthree\r\n");
  BMessage message(B_REFS_RECEIVED);
  for (const std::string& path : {first, PathOf("missing.txt"), third}) {
    const entry_ref ref(path.c_str());
    message.AddRef("refs", &ref);
  }
  StdoutCapture capture;
  {
    MailConverter converter;
    converter.RefsReceived(&message);
  }
  const std::string trace = capture.Finish();
  const size_t firstEnd = trace.find("MAIL:status: written\n");
  const size_t goofed = trace.find("Getting size goofed\n");
  const size_t third3 = trace.find("[From: C <c>");
  ASSERT_NE(firstEnd, std::string::npos) << trace;
  ASSERT_NE(goofed, std::string::npos) << trace;
  ASSERT_NE(third3, std::string::npos) << trace;
  // The error has to lie after the end of the first message and before the start of the third,
  // which shows that the walk kept the order of the refs.
  EXPECT_LT(firstEnd, goofed);
  EXPECT_LT(goofed, third3);
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"A _0", "C _0"}));
}

}  // namespace
