#include "OutcomeRecorder.h"

#include <sys/statvfs.h>

#include <utility>

void OutcomeRecorder::BeginItem() {
  inItem_ = true;
  outcome_ = ItemOutcome();
}

ItemOutcome OutcomeRecorder::EndItem() {
  inItem_ = false;
  return std::exchange(outcome_, ItemOutcome());
}

void OutcomeRecorder::Heard(FailedStep step, status_t status) {
  // The first failure is the one that ended the conversion; anything after
  // it is the clean-up's.
  if (!inItem_ || outcome_.failure) return;
  ItemFailure failure;
  failure.step = step;
  failure.status = status;
  // A file system out of inodes says "no space" too, at the creation and
  // at the attributes (tmpfs counts their bytes against its inodes).
  if ((step == FailedStep::kCreate || step == FailedStep::kWrite) && status == B_DEVICE_FULL) {
    // Looked at now, while the file system is as the failure found it.
    struct statvfs volume;
    failure.noFreeInodes =
        ::statvfs(inboxFolder_.c_str(), &volume) == 0 && volume.f_files > 0 && volume.f_favail == 0;
  }
  outcome_.failure = failure;
}

void OutcomeRecorder::SourceOpened(const char*, status_t status) {
  if (status != B_OK) Heard(FailedStep::kOpen, status);
}

void OutcomeRecorder::SourceSized(int64 bytes) {
  if (inItem_) outcome_.sourceBytes = bytes;
}

void OutcomeRecorder::SourceRefused(status_t status) { Heard(FailedStep::kLoad, status); }

void OutcomeRecorder::NewFileFailed(NewFileStep step, status_t status) {
  Heard(step == NewFileStep::kCreate ? FailedStep::kCreate : FailedStep::kWrite, status);
}

void OutcomeRecorder::FilePublished(const char*) {
  if (inItem_) outcome_.converted = true;
}
