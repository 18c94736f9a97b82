// SPDX-License-Identifier: MIT
// Mail messages made up by the tests.
#ifndef TESTS_MESSAGE_TEXT_H
#define TESTS_MESSAGE_TEXT_H

#include <string>
#include <utility>
#include <vector>

// One header line: name without its colon, and value.
using HeaderLine = std::pair<std::string, std::string>;

// A message of the header lines, in order, each "Name: value" and CR LF,
// then the empty line and the text.
std::string MessageText(const std::vector<HeaderLine>& headers, const std::string& text);

// A message from "SENDER <SENDER>" with the subject "from SENDER" and the
// text: one that any conversion takes whole, named after its sender.
std::string MessageFromSender(const std::string& sender, const std::string& text = "Hello.\r\n");

#endif  // TESTS_MESSAGE_TEXT_H
