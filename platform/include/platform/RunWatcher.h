// SPDX-License-Identifier: MIT
// RunWatcher: what the program driving a run hears from the storage
// classes, so that it knows for certain what became of each entry of the
// selection. The add-on itself reports only through its trace, and the
// trace holds each message's text, so it cannot be read back safely.
#ifndef PLATFORM_RUN_WATCHER_H
#define PLATFORM_RUN_WATCHER_H

#include "platform/SupportDefs.h"

// The step of making a new file that failed.
enum class NewFileStep {
  kCreate,  // the file could not be created
  kWrite,   // its contents, its type or an attribute could not be stored
  kFlush,   // it, its attributes or its folder could not be flushed to the device,
            // or a file of the batch it waited in could not be named
};

class RunWatcher {
 public:
  virtual ~RunWatcher() = default;
  // A file was opened for reading (`status` B_OK), or could not be.
  virtual void SourceOpened(const char* path, status_t status) = 0;
  // The source just opened holds `bytes` bytes: what a progress display
  // counts, without a look at the file of its own.
  virtual void SourceSized(int64 bytes) { (void)bytes; }
  // A conversion gave up on the source it opened, for a reason only it
  // can see: too large (B_FILE_TOO_LARGE), not enough memory, a failed
  // read.
  virtual void SourceRefused(status_t status) = 0;
  // A step of making a new file failed with `status`.
  virtual void NewFileFailed(NewFileStep step, status_t status) = 0;
  // A new file was given its name in its folder, whole.
  virtual void FilePublished(const char* path) = 0;
  // A whole new file waits with others to be flushed and named
  // (Delivery.h); what becomes of it is told later, under `ticket`.
  virtual void FileWaiting(uint64 ticket) { (void)ticket; }
  // The file waiting as `ticket` has its name, and it is on the device.
  virtual void WaitingFileNamed(uint64 ticket, const char* path) {
    (void)ticket;
    (void)path;
  }
  // The file waiting as `ticket` was given up: `step` failed with `status`.
  virtual void WaitingFileFailed(uint64 ticket, NewFileStep step, status_t status) {
    (void)ticket;
    (void)step;
    (void)status;
  }
};

// The watcher every storage class tells; null (the default) when nobody
// listens. The caller keeps the watcher alive while it is set.
void SetRunWatcher(RunWatcher* watcher);
RunWatcher* CurrentRunWatcher();

#endif  // PLATFORM_RUN_WATCHER_H
