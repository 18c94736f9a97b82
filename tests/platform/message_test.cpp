// SPDX-License-Identifier: MIT
#include "platform/Message.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the two ways a message can supply refs under a name: stored beforehand with AddRef, or
// made on demand by a function given to SetRefSource. In both, a reader counts up from index 0
// until FindRef stops returning B_OK.
TEST(MessageTest, StoredRefsComeBackInOrderAndEndWithBadIndex) {
  BMessage message(B_REFS_RECEIVED);
  const entry_ref first("/mail/a");
  const entry_ref second("/mail/b");
  ASSERT_EQ(message.AddRef("refs", &first), B_OK);
  ASSERT_EQ(message.AddRef("refs", &second), B_OK);
  entry_ref ref;
  ASSERT_EQ(message.FindRef("refs", 1, &ref), B_OK);
  EXPECT_EQ(ref, second);
  // "refs" holds indexes 0 and 1, so 2 is out of range; an unknown name gets its own status, even
  // at index 0.
  EXPECT_EQ(message.FindRef("refs", 2, &ref), B_BAD_INDEX);
  EXPECT_EQ(message.FindRef("other", 0, &ref), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.CountRefs("refs"), 2);
}

TEST(MessageTest, ASourceMakesEachItemWhenItIsAskedFor) {
  BMessage message(B_REFS_RECEIVED);
  std::vector<int32> asked;
  ASSERT_EQ(message.SetRefSource("refs",
                                 [&asked](int32 index, entry_ref* ref) {
                                   // Recorded before the range test, so the refused index 2 is in
                                   // the list too.
                                   asked.push_back(index);
                                   if (index >= 2) return B_BAD_INDEX;
                                   *ref = entry_ref(index == 0 ? "/mail/a" : "/mail/b");
                                   return B_OK;
                                 }),
            B_OK);
  entry_ref ref;
  int32 index = 0;
  while (message.FindRef("refs", index, &ref) == B_OK) ++index;
  EXPECT_EQ(index, 2);
  // The refusal at index 2 must leave ref as index 1 filled it.
  EXPECT_EQ(ref, entry_ref("/mail/b"));
  EXPECT_EQ(asked, (std::vector<int32>{0, 1, 2}));
  EXPECT_EQ(message.FindRef("refs", -1, &ref), B_BAD_INDEX) << "a negative index asks nothing";
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(message.SetRefSource("refs", nullptr), B_BAD_VALUE);
}

}  // namespace
