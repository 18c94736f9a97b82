// SPDX-License-Identifier: MIT
#include "common/RealPath.h"

#include <cstdlib>

// Given a null buffer, realpath allocates the result, which is copied and then freed.
std::optional<std::string> RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string resolved = real;
  std::free(real);
  return resolved;
}
