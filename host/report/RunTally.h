// SPDX-License-Identifier: MIT
// What the sources of a run tell its output as they are read, beside the
// items themselves: the counts behind the hints, and whether the items are
// counted as messages. The run's output owns it; the sources add to it.
#ifndef HOST_REPORT_RUN_TALLY_H
#define HOST_REPORT_RUN_TALLY_H

#include "host/report/Hints.h"

struct RunTally {
  HintCounts hints;
  // An mbox or standard input is in the selection: its items are counted
  // as messages rather than files. Set before the run for the FILEs that
  // say so, and as such a source is met.
  bool countsMessages = false;
};

#endif  // HOST_REPORT_RUN_TALLY_H
