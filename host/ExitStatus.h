// SPDX-License-Identifier: MIT
// The exit statuses of inbox-import, as --help and the manual give them.
#ifndef HOST_EXIT_STATUS_H
#define HOST_EXIT_STATUS_H

#include "common/CommandLine.h"

constexpr int kAllConverted = 0;
constexpr int kRunFailed = 1;
// kUsageError, 2: a wrong command line, as in every program (CommandLine.h)
constexpr int kSomeNotConverted = 3;

#endif  // HOST_EXIT_STATUS_H
