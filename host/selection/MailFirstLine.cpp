// SPDX-License-Identifier: MIT
#include "host/selection/MailFirstLine.h"

// Tells mail by plain tests on the bytes given, with nothing kept between calls; FirstLineOf cuts
// them at the first line feed and puts the two line tests to what is left.
bool IsFromEnvelopeLine(std::string_view start) {
  return start.substr(0, kEnvelopeLineStart.size()) == kEnvelopeLineStart;
}

bool IsHeaderLine(std::string_view start) {
  for (size_t at = 0; at < start.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(start[at]);
    // A colon at the very start is an empty field name: "A:" passes, ":A" does not.
    if (c == ':') return at > 0;
    if (c < 33 || c > 126) return false;
  }
  return false;
}

FirstLine FirstLineOf(std::string_view start) {
  // Asked before the cut: a file that begins with a line feed has an empty first line, yet is
  // kNoMail and not kEmpty.
  if (start.empty()) return FirstLine::kEmpty;
  const std::string_view line = start.substr(0, start.find('\n'));
  if (IsFromEnvelopeLine(line)) return FirstLine::kEnvelopeLine;
  return IsHeaderLine(line) ? FirstLine::kHeaderLine : FirstLine::kNoMail;
}

const char* NoMailReason(FirstLine line) {
  return line == FirstLine::kEmpty ? "not a mail message: empty"
                                   : "not a mail message: its first line is neither a header "
                                     "line nor a \"From \" line";
}
