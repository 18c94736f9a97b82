// SPDX-License-Identifier: MIT
// Whether two looks at the file system (stat, fstat) saw one node: the
// check that a file opened is the one looked at, or that a name still
// leads to the file held.
#ifndef PLATFORM_SAME_NODE_H
#define PLATFORM_SAME_NODE_H

#include <sys/stat.h>

inline bool SameNode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

#endif  // PLATFORM_SAME_NODE_H
