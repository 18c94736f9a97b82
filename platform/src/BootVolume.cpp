// SPDX-License-Identifier: MIT
#include "platform/linux/BootVolume.h"

#include <unistd.h>

#include <cstring>

#include "platform/src/PathUtils.h"

namespace {

// Keeps one boot folder for the whole process and maps "/boot" paths into it by joining text, so
// SetBootVolume has to come before the first such path is resolved.
std::string& BootFolder() {
  static std::string folder;
  return folder;
}

// Compares whole components: "/a/../b" is caught, "/a..b" passes.
bool ClimbsOut(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

status_t SetBootVolume(const char* folder) {
  if (folder == nullptr || *folder == '\0') return B_BAD_VALUE;
  // Trailing slashes go because the rest of a boot path brings its own; a lone "/" stays.
  std::string absolute = MakeAbsolute(folder);
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  BootFolder() = absolute;
  return B_OK;
}

const std::string& BootVolume() { return BootFolder(); }

status_t ResolvePlatformPath(const char* path, std::string* linuxPath) {
  if (path == nullptr || *path == '\0') return B_BAD_VALUE;
  static const char kBoot[] = "/boot";
  const size_t bootLength = sizeof(kBoot) - 1;
  // The character after the prefix must end the component, so "/bootstrap" is passed through
  // unchanged.
  const bool onBoot = std::strncmp(path, kBoot, bootLength) == 0 &&
                      (path[bootLength] == '\0' || path[bootLength] == '/');
  if (!onBoot) {
    *linuxPath = path;
    return B_OK;
  }
  const std::string rest(path + bootLength);
  if (BootFolder().empty()) return B_ENTRY_NOT_FOUND;
  if (ClimbsOut(rest)) return B_BAD_VALUE;
  *linuxPath = BootFolder() + rest;
  return B_OK;
}
