// SPDX-License-Identifier: MIT
#include "platform/RunWatcher.h"

namespace {

// One run at a time per process: the add-on runs on the thread that calls
// it, to completion.
RunWatcher* gWatcher = nullptr;

}  // namespace

void SetRunWatcher(RunWatcher* watcher) { gWatcher = watcher; }

RunWatcher* CurrentRunWatcher() { return gWatcher; }
