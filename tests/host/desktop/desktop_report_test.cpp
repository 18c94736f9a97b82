// SPDX-License-Identifier: MIT
// The desktop mode's pieces that need no desktop: the texts of its
// notifications.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/desktop/DesktopReport.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(DesktopNoticeTest, LastNoticeNamesTheCountsThenTheFailuresGiven) {
  const struct {
    int64_t converted, total;
    std::vector<std::string> shown;
    int64_t failures;
    std::string runError;
    NotificationText expected;
  } cases[] = {
      {1, 1, {}, 0, "", {"1 of 1 message imported into /in", ""}},
      {0, 0, {}, 0, "", {"0 of 0 messages imported into /in", ""}},
      {1234,
       1236,
       {"a: not found", "b: too large"},
       2,
       "",
       {"1,234 of 1,236 messages imported into /in", "a: not found\nb: too large"}},
      {3,
       10,
       {"a: x", "b: y"},
       7,
       "",
       {"3 of 10 messages imported into /in", "a: x\nb: y\nand 5 more"}},
      {2,
       2,
       {},
       0,
       "a list: unreadable",
       {"2 of 2 messages imported into /in", "a list: unreadable"}},
  };
  for (const auto& c : cases) {
    const NotificationText text =
        LastNotice(c.converted, c.total, "/in", c.shown, c.failures, c.runError);
    EXPECT_EQ(text.summary, c.expected.summary) << c.converted << " of " << c.total;
    EXPECT_EQ(text.body, c.expected.body) << c.converted << " of " << c.total;
  }
}

TEST(DesktopNoticeTest, ProgressNoticeCountsWhatIsDone) {
  ProgressState state;
  state.done = 1;
  EXPECT_EQ(ProgressNotice(state).body, "1 message done");
  state.done = 1234;
  state.share = 0.375;
  EXPECT_EQ(ProgressNotice(state).body, "1,234 messages done, 37% of the mbox");
  state.share.reset();
  state.total = 5000;
  EXPECT_EQ(ProgressNotice(state).body, "1,234 of 5,000 messages");
  EXPECT_EQ(ProgressNotice(state).summary, "Importing into inbox");
}

}  // namespace
