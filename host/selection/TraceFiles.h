// SPDX-License-Identifier: MIT
// The files a --trace FILE is written to: FILE, and the new file beside it
// that takes its place at the end. Sources are only read: one of these is
// no mail to convert, and a FILE met as a source is not replaced.
#ifndef HOST_SELECTION_TRACE_FILES_H
#define HOST_SELECTION_TRACE_FILES_H

#include <sys/types.h>

#include <utility>
#include <vector>

struct TraceFiles {
  std::vector<std::pair<dev_t, ino_t>> nodes;
  bool metAsSource = false;  // a source, or a list, was one of them
  // Whether the node is one of them.
  bool Holds(dev_t device, ino_t inode) const {
    for (const auto& [d, i] : nodes)
      if (d == device && i == inode) return true;
    return false;
  }
};

#endif  // HOST_SELECTION_TRACE_FILES_H
