// SPDX-License-Identifier: MIT
// A stable text form of what a run left in an inbox, for holding it
// against a listing kept with the tests (the golden listings of the
// samples), so that any change in output shows as a diff of text.
#ifndef TESTS_INBOX_LISTING_H
#define TESTS_INBOX_LISTING_H

#include <string>

// The bytes as lines of C-escaped text in double quotes, each line ending
// after a line feed ("...\r\n"), the last one wherever the bytes end. Only
// printable ASCII other than '\' and '"' stands for itself.
std::string QuotedLines(const std::string& bytes, const std::string& indent);

// Every file in the inbox folder, in name order, hidden ones left out:
//   file "<name>"
//     text <size> bytes
//       <QuotedLines of the text>
//     attribute "<name>" <type code> <value>
// the attributes in name order, read through the platform layer; the
// value of a 4-byte LONG or TIME in decimal, of anything else its quoted
// bytes.
std::string InboxListing(const std::string& inbox);

#endif  // TESTS_INBOX_LISTING_H
