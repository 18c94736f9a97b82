// SPDX-License-Identifier: MIT
// The lunch note: the 118-byte message the tests follow through every
// stage, and what its reading prints.
#ifndef TESTS_LUNCH_NOTE_H
#define TESTS_LUNCH_NOTE_H

#include <string>

#include "platform/SupportDefs.h"

constexpr char kLunchPath[] = SAMPLES_DIR "/lunch.eml";

// 09:05:00 on 11 January 2000 as mktime gives it in the zone set now.
int32 LunchTime();

// The trace of the four reading stages, from the text in brackets to the
// line with the time value.
std::string LunchReadingTrace(int32 when);

#endif  // TESTS_LUNCH_NOTE_H
