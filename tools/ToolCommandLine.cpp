// SPDX-License-Identifier: MIT
#include "tools/ToolCommandLine.h"

// Folds the handler's results into one exit status; the call stands left of && so it runs even
// after a failure.
int ForEachFile(const std::vector<std::string>& operands, size_t first,
                const std::function<bool(const char* path)>& handle) {
  bool allHandled = true;
  for (size_t i = first; i < operands.size(); ++i)
    allHandled = handle(operands[i].c_str()) && allHandled;
  return allHandled ? kToolSucceeded : kToolFileFailed;
}
