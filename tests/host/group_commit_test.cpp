// SPDX-License-Identifier: MIT
// The edges of group commit: the add-on walks its selection in this
// process while a driver plays the host's part as SelectionWalk does (the
// outcomes heard by an OutcomeRecorder, batches closed as GroupCommit.h
// says), so that the fault wrapper reaches every flush. One message, a
// batch exactly, a batch and one; a flush that fails; a name another
// program takes while its message waits. And a slow source, through the
// program itself: its message is told without waiting for the next.
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "add-on/MailConverter.h"
#include "host/GroupCommit.h"
#include "host/report/OutcomeRecorder.h"
#include "platform/Message.h"
#include "platform/linux/Delivery.h"
#include "tests/support/AttributeReading.h"
#include "tests/support/Converting.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/MessageText.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(GroupCommitDueTest, ABatchClosesOnItsCountOrSizeAndAllAreFinishedOnTime) {
  const auto now = std::chrono::steady_clock::now();
  const auto waiting = [&](int32 files, int64 bytes, int32 flushing, auto age) {
    WaitingDeliveries state;
    state.files = files;
    state.bytes = bytes;
    state.flushing = flushing;
    state.since = now - age;
    return state;
  };
  const std::chrono::milliseconds none{0};
  const struct {
    const char* label;
    WaitingDeliveries state;
    CommitDue due;
    int milliseconds;
  } cases[] = {
      {"nothing waits", waiting(0, 0, 0, none), CommitDue::kNothing, -1},
      {"one message, just now", waiting(1, 10, 0, none), CommitDue::kNothing,
       static_cast<int>(kBatchTime.count())},
      {"a full count", waiting(BatchFileBound(), 10, 0, none), CommitDue::kClose,
       static_cast<int>(kBatchTime.count())},
      {"a full size", waiting(2, kBatchBytes, 0, none), CommitDue::kClose,
       static_cast<int>(kBatchTime.count())},
      {"waited its time", waiting(1, 10, 0, kBatchTime), CommitDue::kFinish, 0},
      {"only a flushed batch, waited its time", waiting(0, 0, 5, kBatchTime * 2),
       CommitDue::kFinish, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DueFor(c.state, now), c.due) << c.label;
    EXPECT_EQ(MillisecondsUntilDue(c.state, now), c.milliseconds) << c.label;
  }
}

// What a batched walk told, in the order of the selection.
struct BatchedRun {
  std::vector<std::string> outcomes;  // "converted", or why not
  int closedOnCount = 0;              // batches closed while the walk went on
  int waitingAtTheEnd = 0;            // files still waiting when the walk ended
};

// Walks `paths` with sync delivery on, the batches closed as the host
// closes them; `afterItem(i)` runs once the add-on is done with item i.
BatchedRun WalkBatched(const std::vector<std::string>& paths, const std::string& inbox,
                       const std::function<void(size_t)>& afterItem = nullptr) {
  SetSyncDelivery(true);
  OutcomeRecorder recorder(inbox);
  SetRunWatcher(&recorder);
  BatchedRun run;
  std::deque<ItemOutcome> closed;
  const auto tell = [&] {
    while (!closed.empty()) {
      ItemOutcome outcome = closed.front();
      if (outcome.waitingTicket != 0) {
        std::optional<ItemOutcome> delivered = recorder.TakeDelivered(outcome.waitingTicket);
        if (!delivered) break;
        outcome = *delivered;
      }
      run.outcomes.push_back(outcome.converted ? "converted" : FailureInWords(outcome.failure));
      closed.pop_front();
    }
  };
  BMessage message(B_REFS_RECEIVED);
  const auto source = [&](int32 index, entry_ref* ref) -> status_t {
    if (index > 0 && static_cast<size_t>(index) <= paths.size() && closed.size() < paths.size()) {
      closed.push_back(recorder.EndItem());
      if (afterItem) afterItem(static_cast<size_t>(index - 1));
      // Closed on the count and the size only, so that a slow machine
      // (a sanitizer's) closes them where a fast one does.
      const WaitingDeliveries waiting = Waiting();
      if (waiting.files >= BatchFileBound() || waiting.bytes >= kBatchBytes) {
        ++run.closedOnCount;
        (void)CommitDeliveries();
      }
      tell();
    }
    if (static_cast<size_t>(index) >= paths.size()) return B_BAD_INDEX;
    recorder.BeginItem();
    *ref = entry_ref(paths[static_cast<size_t>(index)].c_str());
    return B_OK;
  };
  EXPECT_EQ(message.SetRefSource("refs", source), B_OK);
  StdoutCapture capture;
  {
    MailConverter converter;
    converter.RefsReceived(&message);
  }
  (void)capture.Finish();
  run.waitingAtTheEnd = Waiting().files;
  (void)FinishDeliveries();
  tell();
  SetRunWatcher(nullptr);
  SetSyncDelivery(false);
  return run;
}

class GroupCommitTest : public TempFolderTest {
 protected:
  std::vector<std::string> Messages(size_t count, const std::string& sender = "") {
    std::vector<std::string> paths;
    for (size_t i = 0; i < count; ++i)
      paths.push_back(
          WriteFile("m" + std::to_string(i) + ".eml",
                    MessageFromSender(sender.empty() ? "S" + std::to_string(i) : sender)));
    return paths;
  }
};

TEST_F(GroupCommitTest, SlowBatchesCloseOnTheirCountAndEveryMessageIsToldOnceItsBatchIsOnTheDisk) {
  const int32_t batch = BatchFileBound();
  const struct {
    const char* label;
    size_t messages;
    int closedOnCount;
    int waitingAtTheEnd;
    int folderFlushes;  // one for each batch
  } cases[] = {
      {"one message", 1, 0, 1, 1},
      {"a batch exactly", static_cast<size_t>(batch), 1, 0, 1},
      {"a batch and one", static_cast<size_t>(batch) + 1, 1, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RemoveTree(Inbox());
    ASSERT_EQ(::mkdir(Inbox().c_str(), 0777), 0);
    const std::vector<std::string> paths = Messages(c.messages);
    FaultyFileSystem counted;
    const BatchedRun run = WalkBatched(paths, Inbox());
    EXPECT_EQ(run.outcomes, std::vector<std::string>(c.messages, "converted"));
    EXPECT_EQ(run.closedOnCount, c.closedOnCount);
    EXPECT_EQ(run.waitingAtTheEnd, c.waitingAtTheEnd);
    EXPECT_EQ(counted.CallsOf(Call::kSync), static_cast<int>(c.messages) + c.folderFlushes)
        << "each file, and its folder once a batch";
    EXPECT_EQ(InboxNames().size(), c.messages);
  }
}

TEST_F(GroupCommitTest, AFlushThatFailsFailsEveryMessageOfItsBatchAndNamesNone) {
  const std::vector<std::string> paths = Messages(3);
  FaultyFileSystem faults;
  faults.Fail(Fault(Call::kSync, EIO));
  const BatchedRun run = WalkBatched(paths, Inbox());
  EXPECT_EQ(run.outcomes,
            std::vector<std::string>(3, "could not be flushed to the disk: input/output error"));
  EXPECT_TRUE(InboxNames().empty());
  EXPECT_TRUE(FolderEntries(Inbox()).empty()) << "nothing of them is left, hidden or beside";
}

TEST_F(GroupCommitTest, ANameTakenWhileItsMessageWaitsIsPassedOverAsWithoutWaiting) {
  // Three messages of one sender and one date: without a name taken, they
  // are named _0, _1 and _2.
  const std::vector<std::string> paths = Messages(3, "Same");
  const BatchedRun run = WalkBatched(paths, Inbox(), [&](size_t item) {
    // Another program takes the name of the first while it waits.
    if (item == 0) WriteFile("boot/home/mail/in/Same _0", "another program's");
  });
  EXPECT_EQ(run.outcomes, std::vector<std::string>(3, "converted"));
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"Same _0", "Same _1", "Same _2", "Same _3"}));
  EXPECT_EQ(ReadFile(Inbox() + "/Same _0"), "another program's");
  // The names of the second and third were set aside for them while they
  // waited: the first, passed over, takes the next free one.
  EXPECT_EQ(LayerAttributes(Inbox() + "/Same _3")["MAIL:when"],
            StoredValue("TIME", std::string("\x03\0\0\0", 4)));
  EXPECT_EQ(LayerAttributes(Inbox() + "/Same _1")["MAIL:subject"],
            StoredValue("CSTR", std::string("from Same") + '\0'));
}

TEST_F(GroupCommitTest, ASlowSourceHasItsMessagesToldOnTime) {
  const std::string first = WriteFile("first.eml", MessageFromSender("First"));
  const std::string command = std::string("exec '") + HOST_PROGRAM + "' --boot '" + Boot() +
                              "' -q --no-progress --files-from - 2>/dev/null";
  FILE* list = ::popen(command.c_str(), "w");
  ASSERT_NE(list, nullptr);
  std::fprintf(list, "%s\n", first.c_str());
  std::fflush(list);
  // The list stays open: the message is told once its batch has waited
  // its time, not when the next path comes.
  const auto start = std::chrono::steady_clock::now();
  while (InboxNames().empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(InboxNames(), std::vector<std::string>{"First _0"});
  EXPECT_GE(std::chrono::steady_clock::now() - start, kBatchTime / 2);
  EXPECT_EQ(::pclose(list), 0);
}

}  // namespace
