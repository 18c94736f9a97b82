// SPDX-License-Identifier: MIT
// A path with every symbolic link, "." and ".." resolved, as realpath(3)
// gives it, held as a string.
#ifndef COMMON_REAL_PATH_H
#define COMMON_REAL_PATH_H

#include <optional>
#include <string>

// The resolved path of `path`, which must exist; nothing, errno set, when
// it cannot be resolved.
std::optional<std::string> RealPath(const std::string& path);

#endif  // COMMON_REAL_PATH_H
