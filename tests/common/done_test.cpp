// SPDX-License-Identifier: MIT
// The shapes of "done, or why not" and of one step of a stream.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/Done.h"

namespace {

TEST(StreamedTest, AStepIsAnItemTheEndOrAFailureAndNeverTwo) {
  Streamed<std::string> item = std::string("path");
  Streamed<std::string> end = Streamed<std::string>::End();
  Streamed<std::string> failed = Done::Not("cannot read the list");
  const struct {
    const char* what;
    // A reference, so that the table looks at the steps themselves and the item is still there to
    // be taken after the loop.
    Streamed<std::string>& step;
    bool isItem, atEnd, hasFailed;
    std::string why;
  } cases[] = {
      {"item", item, true, false, false, ""},
      {"end", end, false, true, false, ""},
      {"failed", failed, false, false, true, "cannot read the list"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.step.IsItem(), c.isItem) << c.what;
    EXPECT_EQ(c.step.AtEnd(), c.atEnd) << c.what;
    EXPECT_EQ(c.step.Failed(), c.hasFailed) << c.what;
    EXPECT_EQ(c.step.Why(), c.why) << c.what;
  }
  // Comes last, because taking hands the item out of the step.
  EXPECT_EQ(item.Take(), "path");
}

// A unique_ptr cannot be copied, so this would not even compile if the step copied its item on the
// way in or out.
TEST(StreamedTest, AnItemThatOnlyMovesIsHandedOn) {
  Streamed<std::unique_ptr<int>> step = std::make_unique<int>(7);
  ASSERT_TRUE(step.IsItem());
  const std::unique_ptr<int> taken = step.Take();
  EXPECT_EQ(*taken, 7);
}

}  // namespace
