// SPDX-License-Identifier: MIT
#include "host/SelectionWalk.h"

#include "common/DisplayText.h"

SelectionWalk::SelectionWalk(Selection& selection, OutcomeRecorder& recorder, RunOutput& output,
                             TraceOutput& trace)
    : selection_(selection), recorder_(recorder), output_(output), trace_(trace) {}

status_t SelectionWalk::Item(int32 index, entry_ref* ref) {
  if (open_ && index == currentIndex_) {  // asked again for the item in hand
    *ref = current_.ref;
    return B_OK;
  }
  if (ended_ || index != currentIndex_ + 1) return B_BAD_INDEX;
  CloseItem();
  SayTraceFailure();
  if (!NextToHand()) {
    ended_ = true;
    output_.SelectionEnded(done_);
    return B_BAD_INDEX;
  }
  // The share of an mbox read, as far as the item handed.
  std::optional<double> share;
  if (current_.messageNumber > 0 && current_.sourceSize > 0)
    share = static_cast<double>(current_.sourceRead) / current_.sourceSize;
  output_.Progress(done_, bytes_, share);
  currentIndex_ = index;
  open_ = true;
  recorder_.BeginItem();
  *ref = current_.ref;
  return B_OK;
}

void SelectionWalk::Finish() {
  CloseItem();
  SayTraceFailure();
}

void SelectionWalk::CloseItem() {
  if (!open_) return;
  open_ = false;
  const ItemOutcome outcome = recorder_.EndItem();
  if (outcome.converted)
    output_.Report().Converted();
  else
    output_.Report().NotConverted(current_.label, FailureInWords(outcome.failure));
  ++done_;
  // A part of a file knows its size; a whole file is as large as the
  // storage classes found it when the add-on opened it.
  const int64_t size = current_.size >= 0 ? current_.size : outcome.sourceBytes;
  if (size > 0) bytes_ += size;
}

bool SelectionWalk::NextToHand() {
  while (selection_.Next(&current_)) {
    if (current_.refusal.empty()) return true;
    // Refused by the host itself: never handed to the add-on, and a
    // failure of the run like any other.
    output_.Report().NotConverted(current_.label, current_.refusal);
    ++done_;
  }
  return false;
}

void SelectionWalk::SayTraceFailure() {
  const std::string notice = trace_.TakeFailureNotice();
  if (!notice.empty()) output_.Say(ShownText(notice));
}
