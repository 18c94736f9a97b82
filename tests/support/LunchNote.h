// SPDX-License-Identifier: MIT
// The lunch note: the 118-byte message the tests follow through every
// stage, and what its reading prints.
#ifndef TESTS_LUNCH_NOTE_H
#define TESTS_LUNCH_NOTE_H

#include <string>

#include "platform/SupportDefs.h"

constexpr char kLunchPath[] = SAMPLES_DIR "/lunch.eml";

// Its Date, 09:05:00 -0500 on 11 January 2000: 14:05:00 UTC, in seconds
// since the epoch, in whatever zone the machine is set to.
constexpr int32 kLunchTime = 947599500;

// The trace of the four reading stages, from the text in brackets to the
// line with the time value.
std::string LunchReadingTrace(int32 when);

#endif  // TESTS_LUNCH_NOTE_H
