// The scan of a file handed to the add-on as it is: what it looks like,
// for the hints at the end of a run.
#ifndef HOST_SELECTION_HINT_SCAN_H
#define HOST_SELECTION_HINT_SCAN_H

#include <cstddef>

#include "MboxSplitter.h"

class HintScan {
 public:
  HintScan() : splitter_(&nowhere_) {}
  HintScan(const HintScan&) = delete;
  HintScan& operator=(const HintScan&) = delete;

  // Looks at the next bytes of the source.
  void Feed(const char* bytes, size_t size);
  // Nothing more the source holds can change the answers.
  bool Decided() const { return sawCarriageReturn_ && mboxDecided_; }

  // Line feeds, but no carriage return: the add-on would find no header
  // value in it.
  bool LineFeedsOnly() const { return sawLineFeed_ && !sawCarriageReturn_; }
  // It begins with "From " and holds another separator: several messages
  // in one file.
  bool LooksLikeMbox() const { return looksLikeMbox_; }

 private:
  class Nowhere : public MessageSink {
    void Append(const char*, size_t) override {}
  };

  Nowhere nowhere_;
  MboxSplitter splitter_;
  bool sawCarriageReturn_ = false;
  bool sawLineFeed_ = false;
  bool mboxDecided_ = false;
  bool looksLikeMbox_ = false;
};

#endif  // HOST_SELECTION_HINT_SCAN_H
