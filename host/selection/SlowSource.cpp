// SPDX-License-Identifier: MIT
#include "host/selection/SlowSource.h"

namespace {

// One run at a time, on the thread that reads its sources.
SourceWaiting* gWaiting = nullptr;

}  // namespace

void SetSourceWaiting(SourceWaiting* waiting) { gWaiting = waiting; }

void BeforeWaitingOn(int fd) {
  if (gWaiting != nullptr) gWaiting->BeforeWaitingOn(fd);
}
