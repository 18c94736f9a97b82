// SPDX-License-Identifier: MIT
#include "host/selection/HintScan.h"

#include <algorithm>
#include <cstring>

// Gathers the start of a source over any number of Feed calls until a line feed comes or
// kFirstLineLookLength bytes are held, then ignores the rest. Both answers are worked out from
// those kept bytes alone.
void HintScan::Feed(const char* bytes, size_t size) {
  if (firstLineSeen_) return;
  const size_t room = kFirstLineLookLength - firstLine_.size();
  const void* lineEnd = std::memchr(bytes, '\n', std::min(size, room));
  const size_t take =
      lineEnd != nullptr ? static_cast<const char*>(lineEnd) - bytes : std::min(size, room);
  firstLine_.append(bytes, take);
  firstLineSeen_ = lineEnd != nullptr || firstLine_.size() == kFirstLineLookLength;
}

bool HintScan::BeginsWithEnvelopeLine() const { return IsFromEnvelopeLine(firstLine_); }

FirstLine HintScan::FirstLineForm() const { return FirstLineOf(firstLine_); }
