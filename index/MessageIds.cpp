// SPDX-License-Identifier: MIT
// Compiled into the index and into the module that reads texts
// (MimeFunctions.h), which both take the ids out of header values.
#include "index/MessageContents.h"

std::string MessageIdsIn(std::string_view value) {
  std::string ids;
  size_t at = 0;
  while ((at = value.find('<', at)) != std::string_view::npos) {
    const size_t end = value.find_first_of("<>", at + 1);
    if (end == std::string_view::npos) break;
    if (value[end] == '<' || end == at + 1) {
      at = end;
      continue;
    }
    if (!ids.empty()) ids.push_back(' ');
    for (size_t i = at + 1; i < end; ++i)
      if (value[i] != ' ' && value[i] != '\t' && value[i] != '\r' && value[i] != '\n')
        ids.push_back(value[i]);
    at = end + 1;
  }
  return ids;
}
