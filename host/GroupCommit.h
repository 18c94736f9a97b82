// SPDX-License-Identifier: MIT
// When the run closes a batch of messages waiting to be flushed and named
// (Delivery.h): once it holds kBatchFiles messages or kBatchBytes of text,
// its flush then going on while the next batch fills; and once the oldest
// message waiting has waited kBatchTime, or at the end of the run, when
// every batch is finished. The count and the size bound what a batch
// holds (each waiting message keeps its file open); the time keeps a slow
// source from holding finished messages back from the report, the
// progress line and the desktop's notifications. The bounds were chosen from measurements on ext4
// (see the README): past them a batch gains next to nothing.
#ifndef HOST_GROUP_COMMIT_H
#define HOST_GROUP_COMMIT_H

#include <chrono>
#include <cstdint>

#include "platform/linux/Delivery.h"

constexpr int32_t kBatchFiles = 1024;  // at most: see BatchFileBound
constexpr int64_t kBatchBytes = int64_t{32} << 20;
constexpr std::chrono::milliseconds kBatchTime{250};

// The count that closes a batch here: kBatchFiles, or fewer where the
// limit of open files would not hold three batches (the one being filled,
// the one being flushed and the one whose folders are), each message with
// its file and up to two folders of the attributes kept beside it open.
// The first call raises the soft limit of open files to the hard one.
int32_t BatchFileBound();

// What is due at `now` for what waits.
enum class CommitDue {
  kNothing,
  kClose,   // the batch being filled is full: CommitDeliveries
  kFinish,  // the oldest message has waited long enough: FinishDeliveries
};
CommitDue DueFor(const WaitingDeliveries& waiting, std::chrono::steady_clock::time_point now);

// How long from `now` until what waits is due for its time, in
// milliseconds (0 when it is due); -1 when nothing waits.
int MillisecondsUntilDue(const WaitingDeliveries& waiting,
                         std::chrono::steady_clock::time_point now);

#endif  // HOST_GROUP_COMMIT_H
