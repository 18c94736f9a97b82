// SPDX-License-Identifier: MIT
// What the host tells the user at the end of a run about options that
// would have served the files it met better, or worse.
#ifndef HOST_HINTS_H
#define HOST_HINTS_H

#include <cstdint>

#include "host/report/Console.h"

struct HintCounts {
  // Handed whole although they begin with an mbox's "From " envelope
  // line: an mbox made one message, or a message that keeps its envelope.
  int64_t mboxLooks = 0;
  bool mboxLooksOnStandardInput = false;
  // Read as mboxes with --mbox, and how many of them were refused as no
  // mbox at all.
  int64_t mboxSources = 0;
  int64_t notMbox = 0;
  // Folders handed as they are, without -r: the add-on converts none.
  int64_t folders = 0;
};

// One line for each count that calls for a hint, naming the option to
// use or to leave out.
void SayHints(const HintCounts& counts, Console& console);

#endif  // HOST_HINTS_H
