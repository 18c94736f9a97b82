// SPDX-License-Identifier: MIT
#include "tests/support/MessageText.h"

// Puts messages together with CR LF after each header and an empty line before the text.
// MessageFromSender supplies two headers and leaves the rest to MessageText; the text is added
// unchanged, so it must bring its own line ends.
std::string MessageText(const std::vector<HeaderLine>& headers, const std::string& text) {
  std::string message;
  for (const HeaderLine& header : headers) message += header.first + ": " + header.second + "\r\n";
  return message + "\r\n" + text;
}

std::string MessageFromSender(const std::string& sender, const std::string& text) {
  return MessageText({{"From", sender + " <" + sender + ">"}, {"Subject", "from " + sender}}, text);
}
