// SPDX-License-Identifier: MIT
#include "tools/ToolOutput.h"

#include <unistd.h>

#include "common/DisplayText.h"

// Escapes text for a terminal only; isatty() is asked once and its answer kept.
std::string OnOutput(const std::string& text) {
  static const bool terminal = ::isatty(STDOUT_FILENO) != 0;
  return terminal ? ShownText(text) : text;
}
