// SPDX-License-Identifier: MIT
// Lexical path helpers shared by the storage classes.
#ifndef PLATFORM_PATH_UTILS_H
#define PLATFORM_PATH_UTILS_H

#include <string>

// `path` made absolute against the current folder, without resolving
// links or removing "." and "..".
std::string MakeAbsolute(const char* path);

// Splits a path into its folder and leaf name: "/a/b" gives "/a" and "b",
// "/a" gives "/" and "a", "/a/b/" gives "/a" and "b". The root and the
// empty path give an empty leaf.
void SplitPath(const std::string& path, std::string* folder, std::string* leaf);

#endif  // PLATFORM_PATH_UTILS_H
