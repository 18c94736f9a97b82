// SPDX-License-Identifier: MIT
// The host's side of the add-on's walk over the selection. The add-on asks
// for item after item (BMessage::FindRef, in index order); each time, the
// walk closes the item before (its outcome goes to the output's report,
// its bytes to the output's progress), makes the next one, and tells the
// recorder that what it hears from now on belongs to that one. Items the
// host refused itself go to the report as they come, without reaching the
// add-on.
//
// A message whose inbox file waits to be flushed and named with others
// (Delivery.h) is told only once its batch is committed; the walk commits
// a batch when it is due (GroupCommit.h) and at the end. Outcomes reach
// the report and the progress line in the order of the selection, so the
// items after a waiting one wait with it.
#ifndef HOST_SELECTION_WALK_H
#define HOST_SELECTION_WALK_H

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "host/TraceOutput.h"
#include "host/report/OutcomeRecorder.h"
#include "host/report/RunOutput.h"
#include "host/selection/Selection.h"
#include "host/selection/SlowSource.h"
#include "platform/Entry.h"
#include "platform/SupportDefs.h"

class SelectionWalk : public SourceWaiting {
 public:
  // `output` has begun its walk (RunOutput::BeginWalk).
  SelectionWalk(Selection& selection, OutcomeRecorder& recorder, RunOutput& output,
                TraceOutput& trace);

  // The source of the selection message's "refs": item `index` into
  // `*ref`, B_OK; B_BAD_INDEX past the last item (or for an index out of
  // order, which a walk that streams cannot serve).
  status_t Item(int32 index, entry_ref* ref);
  // Closes the item the add-on was last given, should it not have asked
  // past it, and commits what waits.
  void Finish();
  // Before a slow source, open as `fd`, is waited for: the batch waiting
  // is committed once it is due for its time, should the source send
  // nothing sooner.
  void BeforeWaitingOn(int fd) override;
  // Says once, on the output, that the trace cannot be written: after the
  // trace's last lines too.
  void SayTraceFailure();

  int64_t Done() const { return done_; }
  int64_t Bytes() const { return bytes_; }

 private:
  // An item whose outcome is heard, or waits for its batch's.
  struct ClosedItem {
    std::string label;
    std::string refusal;  // refused by the host itself
    ItemOutcome outcome;
    int64_t size = -1;
  };

  void CloseItem();
  // Closes or finishes batches as they are due (finishes them all with
  // `always`), then tells what is settled.
  void CommitIfDue(bool always);
  // Tells the report and the progress line the outcomes settled, in order.
  void TellSettled();
  // Makes the next item the add-on is to be handed into `current_`,
  // reporting the refused ones on the way; false at the end.
  [[nodiscard]] bool NextToHand();

  Selection& selection_;
  OutcomeRecorder& recorder_;
  RunOutput& output_;
  TraceOutput& trace_;
  SelectionItem current_;
  int32 currentIndex_ = -1;
  bool open_ = false;   // the add-on has `current_` in hand
  bool ended_ = false;  // the selection has no more items
  std::deque<ClosedItem> closed_;
  int64_t done_ = 0;
  int64_t bytes_ = 0;
  // The share of an mbox read, as far as the item last made (nullopt when
  // it is no message of an mbox of known size).
  std::optional<double> share_;
};

#endif  // HOST_SELECTION_WALK_H
