// SPDX-License-Identifier: MIT
// How long a text the converter can hold: the add-on keeps a text's length
// and its offsets in 32 bits, so a longer source is refused whole, by the
// add-on when it reads one and by the host before it hands one over.
#ifndef COMMON_TEXT_LIMITS_H
#define COMMON_TEXT_LIMITS_H

#include <cstdint>

constexpr int64_t kLargestText = INT32_MAX;

#endif  // COMMON_TEXT_LIMITS_H
