// SPDX-License-Identifier: MIT
// What every attribute tool's command line has beyond what every program
// shares (CommandLine.h): the exit statuses the tools document, and the
// walk over the FILE operands.
#ifndef TOOLS_TOOL_COMMAND_LINE_H
#define TOOLS_TOOL_COMMAND_LINE_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/CommandLine.h"

// The exit statuses the tools document, with kUsageError (2) for a wrong
// command line.
constexpr int kToolSucceeded = 0;
constexpr int kToolFileFailed = 1;  // some FILE could not be handled

// Calls `handle` with each of operands[first] on in turn, every one even
// after some have failed. Returns kToolSucceeded when each call returned
// true, kToolFileFailed otherwise.
[[nodiscard]] int ForEachFile(const std::vector<std::string>& operands, size_t first,
                              const std::function<bool(const char* path)>& handle);

#endif  // TOOLS_TOOL_COMMAND_LINE_H
