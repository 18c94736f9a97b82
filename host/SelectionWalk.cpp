// SPDX-License-Identifier: MIT
#include "host/SelectionWalk.h"

#include <poll.h>

#include <chrono>
#include <optional>

#include "common/DisplayText.h"
#include "host/GroupCommit.h"
#include "platform/linux/Delivery.h"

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
    // The last batch, while the add-on still walks.
    CommitIfDue(true);
    output_.SelectionEnded(done_);
    return B_BAD_INDEX;
  }
  output_.Progress(done_, bytes_, share_);
  currentIndex_ = index;
  open_ = true;
  recorder_.BeginItem();
  *ref = current_.ref;
  return B_OK;
}

void SelectionWalk::Finish() {
  CloseItem();
  CommitIfDue(true);
}

void SelectionWalk::BeforeWaitingOn(int fd) {
  const int wait = MillisecondsUntilDue(Waiting(), std::chrono::steady_clock::now());
  if (wait < 0) return;
  struct pollfd input = {fd, POLLIN, 0};
  // Nothing came within the batch's time: its messages are told now.
  if (::poll(&input, 1, wait) == 0) CommitIfDue(true);
}

void SelectionWalk::CloseItem() {
  if (!open_) return;
  open_ = false;
  ClosedItem item;
  item.label = current_.label;
  item.outcome = recorder_.EndItem();
  // A part of a file knows its size; a whole file is as large as the
  // storage classes found it when the add-on opened it.
  item.size = current_.size >= 0 ? current_.size : item.outcome.sourceBytes;
  closed_.push_back(std::move(item));
  CommitIfDue(false);
}

void SelectionWalk::CommitIfDue(bool always) {
  // Each message of a batch hears its own outcome; the status is theirs.
  switch (always ? CommitDue::kFinish : DueFor(Waiting(), std::chrono::steady_clock::now())) {
    case CommitDue::kFinish:
      (void)FinishDeliveries();
      break;
    case CommitDue::kClose:
      (void)CommitDeliveries();
      break;
    case CommitDue::kNothing:
      break;
  }
  TellSettled();
}

void SelectionWalk::TellSettled() {
  const int64_t doneBefore = done_;
  while (!closed_.empty()) {
    ClosedItem& item = closed_.front();
    if (item.outcome.waitingTicket != 0) {
      std::optional<ItemOutcome> delivered = recorder_.TakeDelivered(item.outcome.waitingTicket);
      if (!delivered) break;
      item.outcome.converted = delivered->converted;
      item.outcome.failure = delivered->failure;
      item.outcome.waitingTicket = 0;
    }
    if (!item.refusal.empty())
      output_.Report().NotConverted(item.label, item.refusal);
    else if (item.outcome.converted)
      output_.Report().Converted();
    else
      output_.Report().NotConverted(item.label, FailureInWords(item.outcome.failure));
    ++done_;
    if (item.size > 0) bytes_ += item.size;
    closed_.pop_front();
  }
  if (done_ != doneBefore) output_.Progress(done_, bytes_, share_);
}

bool SelectionWalk::NextToHand() {
  while (selection_.Next(&current_)) {
    // The share of an mbox read, as far as the item just made.
    share_.reset();
    if (current_.messageNumber > 0 && current_.sourceSize > 0)
      share_ = static_cast<double>(current_.sourceRead) / current_.sourceSize;
    if (current_.refusal.empty()) return true;
    // Refused by the host itself: never handed to the add-on, and a
    // failure of the run like any other.
    ClosedItem item;
    item.label = current_.label;
    item.refusal = current_.refusal;
    closed_.push_back(std::move(item));
    TellSettled();
  }
  return false;
}

void SelectionWalk::SayTraceFailure() {
  const std::string notice = trace_.TakeFailureNotice();
  if (!notice.empty()) output_.Say(ShownText(notice));
}
