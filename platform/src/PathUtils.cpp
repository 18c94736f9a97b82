// SPDX-License-Identifier: MIT
#include "platform/src/PathUtils.h"

#include <unistd.h>

#include <memory>

// A null path counts as empty and gives the current folder with a slash after it: in "/home", null
// gives "/home/" and "a" gives "/home/a".
std::string MakeAbsolute(const char* path) {
  std::string result(path == nullptr ? "" : path);
  if (!result.empty() && result[0] == '/') return result;
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), ::free);
  std::string base = cwd ? cwd.get() : "/";
  if (base.empty() || base.back() != '/') base.push_back('/');
  return base + result;
}

void SplitPath(const std::string& path, std::string* folder, std::string* leaf) {
  // Trimming stops at one character, so "///" becomes "/" and is taken for the root, not for an
  // empty path.
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  size_t slash = trimmed.rfind('/');
  if (trimmed.empty() || trimmed == "/") {
    *folder = trimmed;
    leaf->clear();
  } else if (slash == std::string::npos) {
    *folder = ".";
    *leaf = trimmed;
  } else {
    *folder = slash == 0 ? "/" : trimmed.substr(0, slash);
    *leaf = trimmed.substr(slash + 1);
  }
}
