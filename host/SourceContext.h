// What the item producers of one selection share.
#ifndef HOST_SOURCE_CONTEXT_H
#define HOST_SOURCE_CONTEXT_H

#include <cstdint>
#include <vector>

#include "Hints.h"
#include "ReadingOptions.h"
#include "SourceNotices.h"

// The add-on keeps a text's length and offsets in 32 bits.
constexpr int64_t kLargestText = INT32_MAX;

struct SourceContext {
  ReadingOptions options;
  SourceNotices* notices = nullptr;
  HintCounts hints;
  int64_t largestText = kLargestText;
  // Read once already (by --files-from - or an earlier "-").
  bool standardInputTaken = false;
  // An mbox or standard input is in the selection: its items are counted
  // as messages rather than files. Set as such a source is met.
  bool countsMessages = false;
  // The read buffer; one producer at a time uses it.
  std::vector<char> buffer = std::vector<char>(256 * 1024);
};

#endif  // HOST_SOURCE_CONTEXT_H
