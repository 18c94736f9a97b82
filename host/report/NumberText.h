// SPDX-License-Identifier: MIT
// Numbers as the user reads them in the report and the progress line.
#ifndef HOST_NUMBER_TEXT_H
#define HOST_NUMBER_TEXT_H

#include <cstdint>
#include <string>

// The decimal text with a comma between groups of three digits:
// 4998 gives "4,998", -1234567 "-1,234,567".
std::string GroupedNumber(int64_t value);

#endif  // HOST_NUMBER_TEXT_H
