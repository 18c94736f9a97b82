// SPDX-License-Identifier: MIT
// What became of each item of the selection, as the storage classes tell
// it while the add-on works: the host learns each outcome for certain, not
// by reading the trace back (which holds the messages' own text).
#ifndef HOST_OUTCOME_RECORDER_H
#define HOST_OUTCOME_RECORDER_H

#include <optional>
#include <string>
#include <unordered_map>

#include "platform/RunWatcher.h"
#include "platform/SupportDefs.h"

// The step at which an item failed.
enum class FailedStep {
  kOpen,    // its file could not be opened for reading
  kLoad,    // it was opened, and given up: too large, no memory, a failed read
  kCreate,  // its inbox file could not be created
  kWrite,   // its inbox file could not be written whole
  kCopy,    // the host's copy of it for the add-on could not be made or filled
  kFlush,   // its inbox file, or the batch it waited in, could not be flushed or named
};

struct ItemFailure {
  FailedStep step = FailedStep::kOpen;
  status_t status = B_ERROR;
  // kCreate or kWrite with B_DEVICE_FULL: the inbox's file system had no
  // free inode left when it happened (rather than no free space).
  bool noFreeInodes = false;
};

struct ItemOutcome {
  bool converted = false;
  // Unless converted: the first failure heard, which ended the conversion;
  // nullopt when none was heard.
  std::optional<ItemFailure> failure;
  // The size of its source as it was opened; -1 when none was.
  int64 sourceBytes = -1;
  // Not 0: its inbox file waits to be flushed and named with others
  // (Delivery.h), under this ticket; `converted` and `failure` tell only
  // what came before.
  uint64 waitingTicket = 0;
};

class OutcomeRecorder : public RunWatcher {
 public:
  // `inboxFolder` is the Linux path of the inbox, looked at when a new
  // file cannot be created for want of space.
  explicit OutcomeRecorder(std::string inboxFolder) : inboxFolder_(std::move(inboxFolder)) {}

  // The add-on is handed the next item: what is heard from now on is its.
  void BeginItem();
  // What became of the item since BeginItem. What is heard outside an item
  // belongs to none and is let go.
  ItemOutcome EndItem();
  // What became of the file that waited under `ticket`, once its batch is
  // committed: `converted`, or the failure; nullopt while it waits.
  std::optional<ItemOutcome> TakeDelivered(uint64 ticket);

  void SourceOpened(const char* path, status_t status) override;
  void SourceSized(int64 bytes) override;
  void SourceRefused(status_t status) override;
  void NewFileFailed(NewFileStep step, status_t status) override;
  void FilePublished(const char* path) override;
  void FileWaiting(uint64 ticket) override;
  void WaitingFileNamed(uint64 ticket, const char* path) override;
  void WaitingFileFailed(uint64 ticket, NewFileStep step, status_t status) override;

 private:
  void Heard(FailedStep step, status_t status);
  ItemFailure FailureOf(FailedStep step, status_t status) const;

  std::string inboxFolder_;
  bool inItem_ = false;
  ItemOutcome outcome_;
  // Files of committed batches whose items have not been taken yet.
  std::unordered_map<uint64, ItemOutcome> delivered_;
};

// The reason an item was not converted, in words for the report: "not
// found", "a folder", "could not be created: too many open files", ...
std::string FailureInWords(const std::optional<ItemFailure>& failure);

#endif  // HOST_OUTCOME_RECORDER_H
