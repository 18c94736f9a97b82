#include "HintScan.h"

#include <cstring>

void HintScan::Feed(const char* bytes, size_t size) {
  if (!sawCarriageReturn_ && std::memchr(bytes, '\r', size) != nullptr) sawCarriageReturn_ = true;
  if (!sawLineFeed_ && std::memchr(bytes, '\n', size) != nullptr) sawLineFeed_ = true;
  if (mboxDecided_) return;
  size_t taken = 0;
  switch (splitter_.Feed(bytes, size, &taken)) {
    case MboxSplitter::Step::kMessageEnded:  // ended by a second separator
      looksLikeMbox_ = true;
      mboxDecided_ = true;
      break;
    case MboxSplitter::Step::kNotMbox:
      mboxDecided_ = true;
      break;
    default:
      break;
  }
}
