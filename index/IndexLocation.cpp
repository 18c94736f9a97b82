// SPDX-License-Identifier: MIT
#include "index/IndexLocation.h"

#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

std::string DefaultIndexFolder() {
  const char* cache = getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/inbox-import";
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  return std::string(home) + "/.cache/inbox-import";
}

std::string IndexFileOf(const std::string& indexFolder, const std::string& folderKey) {
  // FNV-1a: the name only has to spread the folders; the file says whose it is.
  uint64_t hash = 14695981039346656037ull;
  for (const char c : folderKey) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char name[40];
  std::snprintf(name, sizeof(name), "/index-%016" PRIx64 ".sqlite", hash);
  return indexFolder + name;
}

int MakeIndexFolder(const std::string& folder) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string step = folder.substr(0, at);
    if (::mkdir(step.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return errno;
  }
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}
