// SPDX-License-Identifier: MIT
// The scan of a file handed to the add-on as it is: what it looks like,
// for the hints at the end of a run and for telling mail from other files.
#ifndef HOST_SELECTION_HINT_SCAN_H
#define HOST_SELECTION_HINT_SCAN_H

#include <cstddef>
#include <string>

class HintScan {
 public:
  HintScan() = default;
  HintScan(const HintScan&) = delete;
  HintScan& operator=(const HintScan&) = delete;

  // Looks at the next bytes of the source.
  void Feed(const char* bytes, size_t size);
  // Nothing more the source holds can change the answers.
  bool Decided() const { return FirstLineSeen(); }
  // Enough of the first line is at hand for BeginsWithEnvelopeLine and
  // FirstLineIsMail to answer.
  bool FirstLineSeen() const { return firstLineSeen_; }

  // It begins with an mbox's "From " envelope line.
  bool BeginsWithEnvelopeLine() const;
  // Its first line is a header line or an envelope line; false for an
  // empty source.
  bool FirstLineIsMail() const;

 private:
  bool firstLineSeen_ = false;
  std::string firstLine_;  // its beginning, at most kFirstLineLookLength bytes
};

#endif  // HOST_SELECTION_HINT_SCAN_H
