// SPDX-License-Identifier: MIT
// How new files reach their names. A file made with B_CREATE_UNNAMED
// appears under its name only once it is whole (BFile::Publish); these
// settings and calls say whether that survives a power cut too.
//
// With sync delivery a file gets its name only once it is on
// the device, and by group commit: Publish puts the whole file in a batch
// of files waiting for their names, with the name set aside for it (an
// entry of that name Exists() from then on); the batch's files and the
// attributes kept beside them are flushed together, then each file gets
// its name in the order they were published, and their folders are
// flushed once for the whole batch, before the files count as delivered.
// Whoever drives the run closes the batches: on a count, a size or a time
// of its choosing, and at the end. Without sync delivery each file gets
// its name at once, and the operating system writes in its own time. Sync
// delivery is off until it is set, as it needs a driver that commits:
// inbox-import sets it unless told --no-sync.
#ifndef PLATFORM_DELIVERY_H
#define PLATFORM_DELIVERY_H

#include <chrono>

#include "platform/SupportDefs.h"

void SetSyncDelivery(bool sync);
bool SyncDelivery();

// What waits: the batch being filled (how many files, their bytes), the
// files of the batches closed before it and not told yet, and since when
// the first file of the batch being filled waits, or while it is empty the
// oldest of the others (meaningless while none waits).
struct WaitingDeliveries {
  int32 files = 0;
  int64 bytes = 0;
  int32 flushing = 0;
  std::chrono::steady_clock::time_point since;
};
WaitingDeliveries Waiting();

// Closes the batch being filled: its flush begins, together with that of
// the folders of the batch named last, and goes on while the next batch
// fills. The flush begun by the call before is waited for first: the
// batch whose folders it flushed is done, and the batch whose files it
// flushed gets its names, in the order its files were published. The
// run's watcher hears of each file of a batch done, in that order,
// WaitingFileNamed or WaitingFileFailed. B_OK when no batch failed. A
// flush or a naming that fails fails every file of its batch: none of
// them keeps a name, and the failure is returned.
[[nodiscard]] status_t CommitDeliveries();
// Closes the batch being filled and commits until nothing waits.
[[nodiscard]] status_t FinishDeliveries();

#endif  // PLATFORM_DELIVERY_H
