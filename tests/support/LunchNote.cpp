// SPDX-License-Identifier: MIT
#include "tests/support/LunchNote.h"

#include "tests/support/TestSupport.h"

// Builds the expected trace from the sample's own bytes, fixed text and the given time. The
// offsets and date steps are written out for that one message, so a change to the sample's headers
// needs a matching change here, while `when` alters just the last line.
std::string LunchReadingTrace(int32 when) {
  return "[" + ReadFile(kLunchPath) +
         "]\n"
         "Found To:  at 30\n"
         "Value is [Friend <friend>]\n"
         "Found From:  at 0\n"
         "Value is [Box Owner <owner.home>]\n"
         "Found Subject:  at 51\n"
         "Value is [Lunch]\n"
         "Found Date:  at 67\n"
         "Value is [Tue, 11 Jan 2000 09:05:00 -0500]\n"
         "1 [11 Jan 2000 09:05:00 -0500]\n"
         "Day = 11\n"
         "2 [Jan 2000 09:05:00 -0500]\n"
         "Month 0\n"
         "3 [2000 09:05:00 -0500]\n"
         "Years after 1900 100 (2000)\n"
         "4 [09:05:00 -0500]\n"
         "HH:MM:SS GMT = 9:5:0 -5\n"
         "Reconstructed time Tue Jan 11 09:05:00 2000\n"
         "\n"
         "when = " +
         std::to_string(when) + "\n";
}
