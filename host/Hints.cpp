/*
 * Words the advice given after a run from the counts gathered while the sources were read.
 * PrintHints decides which hints apply and writes each as one line to `out`, in singular or plural
 * by its count. The counts are only read, so they must be complete before the call.
 */
#include "Hints.h"

#include <string>

namespace {

// How a hint names the `count` sources it is about: "standard input"
// when that is the one, otherwise "N file(s)".
std::string Sources(int64_t count, bool oneIsStandardInput) {
  // The flag matters only for a count of 1; among three sources standard input is simply one of "3
  // files".
  if (count == 1 && oneIsStandardInput) return "standard input";
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

void PrintLineFeedsHint(const HintCounts& counts, FILE* out) {
  const bool one = counts.lineFeedsOnly == 1;
  // Kept in a variable because the closing words depend on it too: "it" for standard input, "such
  // a file" for one file, "such files" for more.
  const std::string sources = Sources(counts.lineFeedsOnly, counts.lineFeedsOnlyOnStandardInput);
  fprintf(out,
          "inbox-import: %s had line feeds but no carriage returns, so %s header values came "
          "out empty or run together; --crlf hands %s over with CR LF line ends\n",
          sources.c_str(), one ? "its" : "their",
          !one                          ? "such files"
          : sources == "standard input" ? "it"
                                        : "such a file");
}

void PrintMboxLooksHint(const HintCounts& counts, FILE* out) {
  const bool one = counts.mboxLooks == 1;
  fprintf(out,
          "inbox-import: %s began with a \"From \" line, as an mbox does, and became one "
          "message%s with that line in %s text; --mbox converts the messages of an mbox one "
          "by one\n",
          Sources(counts.mboxLooks, counts.mboxLooksOnStandardInput).c_str(), one ? "" : " each",
          one ? "its" : "their");
}

// Most of what --mbox was given was no mbox: a maildir or message files,
// most likely.
void PrintNotMboxHint(const HintCounts& counts, FILE* out) {
  const bool one = counts.notMbox == 1;
  fprintf(out,
          "inbox-import: %lld of %lld %s read with --mbox %s no mbox (%s not begin with a "
          "\"From \" line); without --mbox each file is one message, and -r converts the "
          "files under a folder\n",
          static_cast<long long>(counts.notMbox), static_cast<long long>(counts.mboxSources),
          counts.mboxSources == 1 ? "file" : "files", one ? "was" : "were",
          one ? "it does" : "they do");
}

}  // namespace

void PrintHints(const HintCounts& counts, FILE* out) {
  if (counts.lineFeedsOnly > 0) PrintLineFeedsHint(counts, out);
  if (counts.mboxLooks > 0) PrintMboxLooksHint(counts, out);
  // Said only when more than half were no mbox: 2 of 3 gives 4 > 3 and prints, 2 of 4 gives 4 > 4
  // and does not. Doubling avoids the rounding of a division.
  if (counts.notMbox > 0 && counts.notMbox * 2 > counts.mboxSources) PrintNotMboxHint(counts, out);
  if (counts.folders > 0)
    fprintf(out, "inbox-import: %lld %s; -r converts the files under %s\n",
            static_cast<long long>(counts.folders),
            counts.folders == 1 ? "folder was named, which the add-on cannot convert"
                                : "folders were named, which the add-on cannot convert",
            counts.folders == 1 ? "it" : "them");
}
