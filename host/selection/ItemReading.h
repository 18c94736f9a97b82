// SPDX-License-Identifier: MIT
// What the item makers of one selection share: how to read (fixed for the
// run), where they tell what they meet (the run's output: its remarks and
// its tally), and one read buffer, which one maker at a time uses.
#ifndef HOST_SELECTION_ITEM_READING_H
#define HOST_SELECTION_ITEM_READING_H

#include <vector>

#include "host/report/Console.h"
#include "host/report/RunTally.h"
#include "host/selection/ReadingOptions.h"

struct ItemReading {
  const ReadingOptions& options;
  Remarks& remarks;
  RunTally& tally;
  std::vector<char>& buffer;
};

#endif  // HOST_SELECTION_ITEM_READING_H
