// SPDX-License-Identifier: MIT
// The host's side of the add-on's walk over the selection. The add-on asks
// for item after item (BMessage::FindRef, in index order); each time, the
// walk closes the item before (its outcome goes to the output's report,
// its bytes to the output's progress), makes the next one, and tells the
// recorder that what it hears from now on belongs to that one. Items the
// host refused itself go to the report as they come, without reaching the
// add-on.
#ifndef HOST_SELECTION_WALK_H
#define HOST_SELECTION_WALK_H

#include <cstdint>
#include <string>

#include "host/TraceOutput.h"
#include "host/report/OutcomeRecorder.h"
#include "host/report/RunOutput.h"
#include "host/selection/Selection.h"
#include "platform/Entry.h"
#include "platform/SupportDefs.h"

class SelectionWalk {
 public:
  // `output` has begun its walk (RunOutput::BeginWalk).
  SelectionWalk(Selection& selection, OutcomeRecorder& recorder, RunOutput& output,
                TraceOutput& trace);

  // The source of the selection message's "refs": item `index` into
  // `*ref`, B_OK; B_BAD_INDEX past the last item (or for an index out of
  // order, which a walk that streams cannot serve).
  status_t Item(int32 index, entry_ref* ref);
  // Closes the item the add-on was last given, should it not have asked
  // past it, and says a failure of the trace not said yet: called once,
  // when the add-on is done and the trace finished.
  void Finish();

  int64_t Done() const { return done_; }
  int64_t Bytes() const { return bytes_; }

 private:
  void CloseItem();
  // Makes the next item the add-on is to be handed into `current_`,
  // reporting the refused ones on the way; false at the end.
  [[nodiscard]] bool NextToHand();
  // Says once, on the output, that the trace cannot be written.
  void SayTraceFailure();

  Selection& selection_;
  OutcomeRecorder& recorder_;
  RunOutput& output_;
  TraceOutput& trace_;
  SelectionItem current_;
  int32 currentIndex_ = -1;
  bool open_ = false;   // the add-on has `current_` in hand
  bool ended_ = false;  // the selection has no more items
  int64_t done_ = 0;
  int64_t bytes_ = 0;
};

#endif  // HOST_SELECTION_WALK_H
