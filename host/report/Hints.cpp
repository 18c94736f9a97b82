// SPDX-License-Identifier: MIT
#include "host/report/Hints.h"

#include <string>

namespace {

// How a hint names the `count` sources it is about: "standard input"
// when that is the one, otherwise "N file(s)".
std::string Sources(int64_t count, bool oneIsStandardInput) {
  // The flag counts only for a single source: a count of 3 gives "3 files" even when standard
  // input is one of them.
  if (count == 1 && oneIsStandardInput) return "standard input";
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

std::string MboxLooksHint(const HintCounts& counts) {
  const bool one = counts.mboxLooks == 1;
  // Two sources read "2 files began ... and became one message each with that line in their text";
  // one drops "each" and takes "its".
  return Sources(counts.mboxLooks, counts.mboxLooksOnStandardInput) +
         " began with a \"From \" line, as an mbox does, and became one message" +
         (one ? "" : " each") + " with that line in " + (one ? "its" : "their") +
         " text; --mbox converts the messages of an mbox one by one";
}

// Most of what --mbox was given was no mbox: a maildir or message files,
// most likely.
std::string NotMboxHint(const HintCounts& counts) {
  const bool one = counts.notMbox == 1;
  // The noun follows mboxSources and the verb follows notMbox, so 1 of 3 reads "1 of 3 files read
  // with --mbox was no mbox".
  return std::to_string(counts.notMbox) + " of " + std::to_string(counts.mboxSources) +
         (counts.mboxSources == 1 ? " file" : " files") + " read with --mbox " +
         (one ? "was" : "were") + " no mbox (" + (one ? "it does" : "they do") +
         " not begin with a \"From \" line); without --mbox each file is one message, and -r "
         "converts the files under a folder";
}

}  // namespace

void SayHints(const HintCounts& counts, Console& console) {
  if (counts.mboxLooks > 0) console.Say(MboxLooksHint(counts));
  if (counts.notMbox > 0 && counts.notMbox * 2 > counts.mboxSources)
    console.Say(NotMboxHint(counts));
  if (counts.folders > 0)
    console.Say(std::to_string(counts.folders) +
                (counts.folders == 1 ? " folder was named, which the add-on cannot convert"
                                     : " folders were named, which the add-on cannot convert") +
                "; -r converts the files under " + (counts.folders == 1 ? "it" : "them"));
}
