// SPDX-License-Identifier: MIT
#include "host/GroupCommit.h"

#include <sys/resource.h>

#include <algorithm>

namespace {

// Decides when a batch of waiting deliveries is to be closed or finished, and how long a wait for
// that may last. DueFor and MillisecondsUntilDue judge the same WaitingDeliveries and both ask
// first whether anything waits at all; BatchFileBound, worked out once per process, gives DueFor
// its limit on the count.
bool NothingWaits(const WaitingDeliveries& waiting) {
  return waiting.files == 0 && waiting.flushing == 0;
}

// Descriptors kept for everything else the run opens.
constexpr rlim_t kOtherDescriptors = 128;
constexpr rlim_t kDescriptorsPerMessage = 9;

}  // namespace

int32_t BatchFileBound() {
  static const int32_t bound = [] {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return int32_t{64};
    if (limit.rlim_cur < limit.rlim_max) {
      struct rlimit raised = limit;
      raised.rlim_cur = limit.rlim_max;
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY) return kBatchFiles;
    // The comparison comes first because rlim_t is unsigned and the difference would wrap. A limit
    // of 1024 leaves 896, hence 99 messages; a limit of 128 or less still gives 1.
    const rlim_t room = limit.rlim_cur > kOtherDescriptors ? limit.rlim_cur - kOtherDescriptors : 0;
    return static_cast<int32_t>(
        std::clamp<rlim_t>(room / kDescriptorsPerMessage, 1, static_cast<rlim_t>(kBatchFiles)));
  }();
  return bound;
}

CommitDue DueFor(const WaitingDeliveries& waiting, std::chrono::steady_clock::time_point now) {
  if (NothingWaits(waiting)) return CommitDue::kNothing;
  // Time is tested before size, so a batch both old and full is finished, not merely closed.
  if (now - waiting.since >= kBatchTime) return CommitDue::kFinish;
  if (waiting.files >= BatchFileBound() || waiting.bytes >= kBatchBytes) return CommitDue::kClose;
  return CommitDue::kNothing;
}

int MillisecondsUntilDue(const WaitingDeliveries& waiting,
                         std::chrono::steady_clock::time_point now) {
  if (NothingWaits(waiting)) return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(waiting.since + kBatchTime - now);
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}
