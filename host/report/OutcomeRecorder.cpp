// SPDX-License-Identifier: MIT
#include "host/report/OutcomeRecorder.h"

#include <sys/statvfs.h>

#include <utility>

namespace {

// A failed file gives back what it took (its inode, a folder of its
// attributes, a mark) before the failure is heard: so few inodes free,
// while a larger share of the space is free, still means none were.
constexpr fsblkcnt_t kInodesGivenBack = 16;

bool OutOfInodes(const struct statvfs& volume) {
  if (volume.f_files == 0) return false;  // a file system that counts none
  if (volume.f_favail == 0) return true;
  if (volume.f_favail > kInodesGivenBack || volume.f_blocks == 0) return false;
  // favail / files < bavail / blocks, without division.
  return static_cast<long double>(volume.f_favail) * volume.f_blocks <
         static_cast<long double>(volume.f_bavail) * volume.f_files;
}

}  // namespace

void OutcomeRecorder::BeginItem() {
  inItem_ = true;
  outcome_ = ItemOutcome();
}

ItemOutcome OutcomeRecorder::EndItem() {
  inItem_ = false;
  return std::exchange(outcome_, ItemOutcome());
}

std::optional<ItemOutcome> OutcomeRecorder::TakeDelivered(uint64 ticket) {
  const auto found = delivered_.find(ticket);
  if (found == delivered_.end()) return std::nullopt;
  ItemOutcome outcome = found->second;
  delivered_.erase(found);
  return outcome;
}

ItemFailure OutcomeRecorder::FailureOf(FailedStep step, status_t status) const {
  ItemFailure failure;
  failure.step = step;
  failure.status = status;
  // A file system out of inodes says "no space" too, at the creation and
  // at the attributes (tmpfs counts their bytes against its inodes).
  if ((step == FailedStep::kCreate || step == FailedStep::kWrite) && status == B_DEVICE_FULL) {
    // Looked at now, as near as can be to the failure.
    struct statvfs volume;
    failure.noFreeInodes = ::statvfs(inboxFolder_.c_str(), &volume) == 0 && OutOfInodes(volume);
  }
  return failure;
}

void OutcomeRecorder::Heard(FailedStep step, status_t status) {
  // The first failure is the one that ended the conversion; anything after
  // it is the clean-up's.
  if (!inItem_ || outcome_.failure) return;
  outcome_.failure = FailureOf(step, status);
}

void OutcomeRecorder::SourceOpened(const char*, status_t status) {
  if (status != B_OK) Heard(FailedStep::kOpen, status);
}

void OutcomeRecorder::SourceSized(int64 bytes) {
  if (inItem_) outcome_.sourceBytes = bytes;
}

void OutcomeRecorder::SourceRefused(status_t status) { Heard(FailedStep::kLoad, status); }

namespace {

FailedStep StepOf(NewFileStep step) {
  switch (step) {
    case NewFileStep::kCreate:
      return FailedStep::kCreate;
    case NewFileStep::kWrite:
      break;
    case NewFileStep::kFlush:
      return FailedStep::kFlush;
  }
  return FailedStep::kWrite;
}

}  // namespace

void OutcomeRecorder::NewFileFailed(NewFileStep step, status_t status) {
  Heard(StepOf(step), status);
}

void OutcomeRecorder::FilePublished(const char*) {
  if (inItem_) outcome_.converted = true;
}

void OutcomeRecorder::FileWaiting(uint64 ticket) {
  if (inItem_) outcome_.waitingTicket = ticket;
}

void OutcomeRecorder::WaitingFileNamed(uint64 ticket, const char*) {
  ItemOutcome outcome;
  outcome.converted = true;
  delivered_[ticket] = outcome;
}

void OutcomeRecorder::WaitingFileFailed(uint64 ticket, NewFileStep step, status_t status) {
  ItemOutcome outcome;
  outcome.failure = FailureOf(StepOf(step), status);
  delivered_[ticket] = outcome;
}
