// SPDX-License-Identifier: MIT
// Names and values as the attribute tools write them on standard output:
// escaped as inbox-list shows text when it is a terminal (nothing in them
// then acts on the terminal), the bytes as they are for a pipe or a file,
// as from cat.
#ifndef TOOLS_TOOL_OUTPUT_H
#define TOOLS_TOOL_OUTPUT_H

#include <string>

std::string OnOutput(const std::string& text);

#endif  // TOOLS_TOOL_OUTPUT_H
