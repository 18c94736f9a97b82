// SPDX-License-Identifier: MIT
// The run's watcher when each new message passes an ArrivalCheck: what
// the storage classes tell goes on to the outcome recorder as it is, and a
// new file that is whole is shown to the check before it gets its name.
#ifndef HOST_KNOWN_ARRIVAL_WATCHER_H
#define HOST_KNOWN_ARRIVAL_WATCHER_H

#include "host/known/ArrivalCheck.h"
#include "host/report/OutcomeRecorder.h"
#include "platform/RunWatcher.h"

class ArrivalWatcher : public RunWatcher {
 public:
  // Both are kept alive by the caller while the watcher is set.
  ArrivalWatcher(OutcomeRecorder& recorder, ArrivalCheck& check)
      : recorder_(recorder), check_(check) {}

  void SourceOpened(const char* path, status_t status) override {
    recorder_.SourceOpened(path, status);
  }
  void SourceSized(int64 bytes) override { recorder_.SourceSized(bytes); }
  void SourceRefused(status_t status) override { recorder_.SourceRefused(status); }
  void NewFileFailed(NewFileStep step, status_t status) override {
    recorder_.NewFileFailed(step, status);
  }
  // A known text is left out, told to the recorder as such; a status that
  // could not be stored is a failed write, and the file goes unnamed.
  WholeFile FileWhole(BNode& file, int fd) override;
  void FilePublished(const char* path) override;

 private:
  OutcomeRecorder& recorder_;
  ArrivalCheck& check_;
};

#endif  // HOST_KNOWN_ARRIVAL_WATCHER_H
