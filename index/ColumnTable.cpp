// SPDX-License-Identifier: MIT
#include "index/ColumnTable.h"

// Compares whole entries: in "to cc ", "c" is not found, and the trailing space adds no empty
// entry.
bool HasPrefix(const char* prefixes, std::string_view prefix) {
  const std::string_view all(prefixes);
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find(' ', at);
    if (all.substr(at, end - at) == prefix) return true;
    at = end == std::string_view::npos ? all.size() : end + 1;
  }
  return false;
}
