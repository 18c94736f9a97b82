// What the host tells the user at the end of a run about options that
// would have served the files it met better.
#ifndef HOST_HINTS_H
#define HOST_HINTS_H

#include <cstdint>

#include "Console.h"

struct HintCounts {
  // Handed as they are with line feeds but no carriage return, which the
  // add-on's header search ends a value at.
  int64_t lineFeedsOnly = 0;
  // Handed whole although they begin with "From " and hold another
  // separator: several messages of an mbox made one.
  int64_t mboxLooks = 0;
  // Folders handed as they are, without -r: the add-on converts none.
  int64_t folders = 0;
};

// One line for each count that is not 0, naming the option to use.
void SayHints(const HintCounts& counts, Console& console);

#endif  // HOST_HINTS_H
