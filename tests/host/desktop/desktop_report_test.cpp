// SPDX-License-Identifier: MIT
// The desktop mode's pieces that need no desktop: the texts of its
// notifications.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "host/desktop/DesktopReport.h"
#include "tests/support/TestSupport.h"

namespace {

// Feeds fixed counts and texts to LastNotice and ProgressNotice and compares the finished
// notification, field by field, with what the tables expect. One table covers the notice at the
// end of a run, with its kind and body lines; the other covers the notice while a run goes on,
// with its percentage. The rows share no state, so a row can be added or moved freely, and the
// counts or body text streamed after each check tell which row failed.
TEST(DesktopNoticeTest, LastNoticeNamesTheCountsThenTheInboxAndTheFailuresGiven) {
  using Kind = NotificationText::Kind;
  const struct {
    int64_t converted, total;
    std::vector<std::string> shown;
    // Counts all failures, also those not in `shown`; the difference becomes the closing line, so
    // 7 failures with 2 shown give "and 5 more".
    int64_t failures;
    std::string runError;
    std::string summary, body;
    Kind kind;
  } cases[] = {
      {1, 1, {}, 0, "", "1 of 1 message imported", "Inbox: /in", Kind::kComplete},
      {0, 0, {}, 0, "", "0 of 0 messages imported", "Inbox: /in", Kind::kComplete},
      {1234,
       1236,
       {"a: not found", "b: too large"},
       2,
       "",
       "1,234 of 1,236 messages imported",
       "Inbox: /in\na: not found\nb: too large",
       Kind::kError},
      {3,
       10,
       {"a: x", "b: y"},
       7,
       "",
       "3 of 10 messages imported",
       "Inbox: /in\na: x\nb: y\nand 5 more",
       Kind::kError},
      {2,
       2,
       {},
       0,
       "a list: unreadable",
       "2 of 2 messages imported",
       "Inbox: /in\na list: unreadable",
       Kind::kError},
  };
  for (const auto& c : cases) {
    const NotificationText text =
        LastNotice(c.converted, c.total, "/in", c.shown, c.failures, c.runError);
    EXPECT_EQ(text.summary, c.summary) << c.converted << " of " << c.total;
    EXPECT_EQ(text.body, c.body) << c.converted << " of " << c.total;
    EXPECT_EQ(text.kind, c.kind) << c.converted << " of " << c.total;
    EXPECT_FALSE(text.percent) << c.converted << " of " << c.total;
  }
  // A path that would break the body's lines is shown on one.
  EXPECT_EQ(LastNotice(0, 0, "/in\nbox", {}, 0, "").body.find('\n'), std::string::npos);
}

TEST(DesktopNoticeTest, ProgressNoticeCountsWhatIsDoneAndHowFar) {
  const struct {
    int64_t done;
    std::optional<int64_t> total;
    // Shown rounded down and held to 100%: 0.375 reads 37%, and 1.5 reads 100%.
    std::optional<double> share;
    std::string body;
    // A known total decides this before the share does: 7 of 10 gives 70 although the share is
    // 1.5, and 1,234 of 5,000 is 24.68, cut to 24. A total of 0 gives no percentage.
    std::optional<int> percent;
  } cases[] = {
      {1, std::nullopt, std::nullopt, "1 message done", std::nullopt},
      {1234, std::nullopt, 0.375, "1,234 messages done, 37% of the mbox", 37},
      {1234, 5000, std::nullopt, "1,234 of 5,000 messages", 24},
      {1, 1, std::nullopt, "1 of 1 message", 100},
      {0, 0, std::nullopt, "0 of 0 messages", std::nullopt},
      {7, 10, 1.5, "7 of 10 messages, 100% of the mbox", 70},
  };
  for (const auto& c : cases) {
    ProgressState state;
    state.done = c.done;
    state.total = c.total;
    state.share = c.share;
    const NotificationText text = ProgressNotice(state);
    EXPECT_EQ(text.summary, "Importing into inbox") << c.body;
    EXPECT_EQ(text.body, c.body);
    EXPECT_EQ(text.percent, c.percent) << c.body;
    EXPECT_EQ(text.kind, NotificationText::Kind::kProgress) << c.body;
  }
}

}  // namespace
