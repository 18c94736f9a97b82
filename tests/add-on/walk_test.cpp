// SPDX-License-Identifier: MIT
// The converter's life and its walk over the selection. Entries of the
// selection that are no readable file are in selection_faults_test.cpp.
#include "platform/Message.h"
#include "tests/support/TestSupport.h"

namespace {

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

}  // namespace
