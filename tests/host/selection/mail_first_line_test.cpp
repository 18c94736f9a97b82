// SPDX-License-Identifier: MIT
// Telling mail from other files by their first line.
#include <gtest/gtest.h>

#include <string>

#include "host/selection/MailFirstLine.h"

namespace {

// Runs a table of file beginnings through IsHeaderLine and IsFromEnvelopeLine and checks both
// answers for each, with no beginning expected to be both a header line and an envelope line.
TEST(MailFirstLineTest, HeaderAndEnvelopeLinesAreToldApart) {
  const struct {
    // The start may stop before its line end or run on into later lines: "Subject:" passes as it
    // is, while "Subject\nx: y\n" does not, because the colon has to come in the first line.
    std::string start;
    bool header;
    bool envelope;
  } cases[] = {
      {"Return-Path: <ann@example.org>\n", true, false},
      {"From: Ann <ann@example.org>\r\n", true, false},
      {"X-Spam-Flag:NO\n", true, false},
      {"Subject:", true, false},
      {"From ann@example.org Tue Jan 11 09:05:00 2000\n", false, true},
      {"From ", false, true},
      {"Subject : spaced\n", false, false},
      {": no name\n", false, false},
      {"Subject\nx: y\n", false, false},
      {"Sub\tject: x\n", false, false},
      {"Caf\xc3\xa9: x\n", false, false},
      {"These folders hold my mail.\n", false, false},
      {"\nFrom: after an empty line\n", false, false},
      {"from lower case\n", false, false},
      {"From\n", false, false},
      {">From quoted\n", false, false},
      {"Subject", false, false},  // the colon not at hand yet
      {"", false, false},
      {std::string("\x89PNG\r\n\x1a\n", 8), false, false},
      {std::string(999, 'X') + ":", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsHeaderLine(c.start), c.header) << c.start;
    EXPECT_EQ(IsFromEnvelopeLine(c.start), c.envelope) << c.start;
  }
}

}  // namespace
