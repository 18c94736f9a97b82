// SPDX-License-Identifier: MIT
// What the item sources of one selection share.
#ifndef HOST_SELECTION_READING_CONTEXT_H
#define HOST_SELECTION_READING_CONTEXT_H

#include <sys/types.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "common/TextLimits.h"
#include "host/report/Console.h"
#include "host/report/Hints.h"

// How the host reads the sources of a selection.
struct ReadingOptions {
  bool crlf = false;       // --crlf: files with line feeds only get CR LF
  bool mbox = false;       // --mbox: every FILE is an mbox
  bool recursive = false;  // -r: a folder stands for the files under it
  // --desktop: a file whose first line is an mbox "From " line is an mbox.
  bool mboxByFirstLine = false;
};

// The files a --trace FILE is written to: FILE, and the new file beside it
// that takes its place at the end. Sources are only read: one of these is
// no mail to convert, and a FILE met as a source is not replaced.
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

struct ReadingContext {
  ReadingOptions options;
  Remarks* remarks = nullptr;
  HintCounts hints;
  int64_t largestText = kLargestText;
  // Read once already (by --files-from - or an earlier "-").
  bool standardInputTaken = false;
  // An mbox or standard input is in the selection: its items are counted
  // as messages rather than files. Set as such a source is met.
  bool countsMessages = false;
  TraceFiles traceFiles;
  // The read buffer; one item source at a time uses it.
  std::vector<char> buffer = std::vector<char>(256 * 1024);
};

#endif  // HOST_SELECTION_READING_CONTEXT_H
