// SPDX-License-Identifier: MIT
// How the host reads the sources of a selection: set from the command line
// before the run, and only read after.
#ifndef HOST_SELECTION_READING_OPTIONS_H
#define HOST_SELECTION_READING_OPTIONS_H

#include <cstdint>

#include "common/TextLimits.h"

struct ReadingOptions {
  bool crlf = false;       // --crlf: files with line feeds only get CR LF
  bool mbox = false;       // --mbox: every FILE is an mbox
  bool recursive = false;  // -r: a folder stands for the files under it
  // --desktop: a file whose first line is an mbox "From " line is an mbox.
  bool mboxByFirstLine = false;
  // --desktop: a file named by the user passes the first-line test of mail
  // too, as a file found under a folder with -r always does.
  bool onlyMail = false;
  // The most bytes of text a message may have for the add-on.
  int64_t largestText = kLargestText;
};

#endif  // HOST_SELECTION_READING_OPTIONS_H
