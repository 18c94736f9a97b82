// SPDX-License-Identifier: MIT
// When the run closes a batch of messages waiting to be flushed and named
// (Delivery.h): once it holds kBatchFiles messages or kBatchBytes of text,
// once its first message has waited kBatchTime, and at the end of the run.
// The count and the size bound what a batch holds (each waiting message
// keeps its file open); the time keeps a slow source from holding finished
// messages back from the report, the progress line and the desktop's
// notifications. The bounds were chosen from measurements on ext4 (see
// the README): past them a batch gains next to nothing.
#ifndef HOST_GROUP_COMMIT_H
#define HOST_GROUP_COMMIT_H

#include <chrono>
#include <cstdint>

#include "platform/linux/Delivery.h"

constexpr int32_t kBatchFiles = 256;
constexpr int64_t kBatchBytes = int64_t{32} << 20;
constexpr std::chrono::milliseconds kBatchTime{250};

// Whether the batch `waiting` is due to be committed at `now`.
bool BatchIsDue(const WaitingDeliveries& waiting, std::chrono::steady_clock::time_point now);

// How long from `now` until the batch `waiting` is due for its time, in
// milliseconds (0 when it is due); -1 when nothing waits.
int MillisecondsUntilDue(const WaitingDeliveries& waiting,
                         std::chrono::steady_clock::time_point now);

#endif  // HOST_GROUP_COMMIT_H
