// SPDX-License-Identifier: MIT
// How new files reach their names. A file made with B_CREATE_UNNAMED
// appears under its name only once it is whole (BFile::Publish); these
// settings and calls say whether that survives a power cut too.
//
// With sync delivery a file gets its name only once it is on
// the device, and by group commit: Publish puts the whole file in a batch
// of files waiting for their names, with the name set aside for it (an
// entry of that name Exists() from then on); CommitDeliveries flushes the
// batch's files and the attributes kept beside them together, gives each
// file its name in the order they were published, and flushes their
// folders once for the whole batch. Whoever drives the run closes the
// batches: on a count, a size or a time of its choosing, and at the end.
// Without sync delivery each file gets its name at once, and the
// operating system writes in its own time. Sync delivery is off until it
// is set, as it needs a driver that commits: inbox-import sets it unless
// told --no-sync.
#ifndef PLATFORM_DELIVERY_H
#define PLATFORM_DELIVERY_H

#include <chrono>

#include "platform/SupportDefs.h"

void SetSyncDelivery(bool sync);
bool SyncDelivery();

// What waits in the batch: how many files, their bytes, and since when the
// first of them waits (meaningless while there are none).
struct WaitingDeliveries {
  int32 files = 0;
  int64 bytes = 0;
  std::chrono::steady_clock::time_point since;
};
WaitingDeliveries Waiting();

// Commits the batch as above. The run's watcher hears of each file, in the
// order they were published, WaitingFileNamed or WaitingFileFailed. B_OK
// when every file got its name, or none waited. A flush or a naming that
// fails fails every file of the batch: none of them keeps a name, and the
// failure is returned.
[[nodiscard]] status_t CommitDeliveries();

#endif  // PLATFORM_DELIVERY_H
