// What the item sources of one selection share.
#ifndef HOST_SELECTION_READING_CONTEXT_H
#define HOST_SELECTION_READING_CONTEXT_H

#include <cstdint>
#include <vector>

#include "Console.h"
#include "Hints.h"

// How the host reads the sources of a selection.
struct ReadingOptions {
  bool crlf = false;       // --crlf: files with line feeds only get CR LF
  bool mbox = false;       // --mbox: every FILE is an mbox
  bool recursive = false;  // -r: a folder stands for the files under it
};

// The add-on keeps a text's length and offsets in 32 bits.
constexpr int64_t kLargestText = INT32_MAX;

struct ReadingContext {
  ReadingOptions options;
  Remarks* remarks = nullptr;
  HintCounts hints;
  int64_t largestText = kLargestText;
  // Read once already (by --files-from - or an earlier "-").
  bool standardInputTaken = false;
  // The read buffer; one item source at a time uses it.
  std::vector<char> buffer = std::vector<char>(256 * 1024);
};

#endif  // HOST_SELECTION_READING_CONTEXT_H
