// SPDX-License-Identifier: MIT
#include "host/GroupCommit.h"

#include <algorithm>

bool BatchIsDue(const WaitingDeliveries& waiting, std::chrono::steady_clock::time_point now) {
  return waiting.files > 0 && (waiting.files >= kBatchFiles || waiting.bytes >= kBatchBytes ||
                               now - waiting.since >= kBatchTime);
}

int MillisecondsUntilDue(const WaitingDeliveries& waiting,
                         std::chrono::steady_clock::time_point now) {
  if (waiting.files == 0) return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(waiting.since + kBatchTime - now);
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}
