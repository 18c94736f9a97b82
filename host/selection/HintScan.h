// SPDX-License-Identifier: MIT
// The scan of a source as the host copies it for the add-on (a file given
// CR LF line ends, standard input): its first line, for the hints at the
// end of a run and for telling mail from other files, seen as the bytes
// stream past. A file handed by its path is looked at instead
// (Source::Look); both answer through MailFirstLine.
#ifndef HOST_SELECTION_HINT_SCAN_H
#define HOST_SELECTION_HINT_SCAN_H

#include <cstddef>
#include <string>

#include "host/selection/MailFirstLine.h"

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
  // FirstLineForm to answer.
  bool FirstLineSeen() const { return firstLineSeen_; }

  // It begins with an mbox's "From " envelope line.
  bool BeginsWithEnvelopeLine() const;
  // What its first line says it is (kEmpty for an empty source).
  FirstLine FirstLineForm() const;

 private:
  bool firstLineSeen_ = false;
  std::string firstLine_;  // its beginning, at most kFirstLineLookLength bytes
};

#endif  // HOST_SELECTION_HINT_SCAN_H
