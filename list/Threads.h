// SPDX-License-Identifier: MIT
// Conversations: messages joined by their ids, a message to each it names
// in In-Reply-To or References and to the others of its own Message-ID,
// as notmuch and mail readers join them.
#ifndef LIST_THREADS_H
#define LIST_THREADS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "list/MessageRecords.h"

struct Thread {
  std::vector<size_t> messages;  // record numbers, oldest first
  bool hasWhen = false;
  int32_t oldest = 0, newest = 0;
  bool matched = false;  // holds a message the query matched
};

// The threads of all the records, oldest thread first (by its oldest
// message; a thread without a time before all others), each thread's
// messages oldest first.
std::vector<Thread> GroupThreads(const MessageRecords& records);

#endif  // LIST_THREADS_H
