// SPDX-License-Identifier: MIT
#include "host/selection/MailFirstLine.h"

bool IsFromEnvelopeLine(std::string_view start) {
  return start.substr(0, kEnvelopeLineStart.size()) == kEnvelopeLineStart;
}

bool IsHeaderLine(std::string_view start) {
  for (size_t at = 0; at < start.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(start[at]);
    if (c == ':') return at > 0;
    if (c < 33 || c > 126) return false;
  }
  return false;
}
