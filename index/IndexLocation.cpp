// SPDX-License-Identifier: MIT
#include "index/IndexLocation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

namespace {

// Makes the folders of `folder` that are missing, each for the user alone.
Done MakeFolders(const std::string& folder) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string step = folder.substr(0, at);
    if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST) return Done::Not(std::strerror(errno));
  }
  return Done();
}

// Whether the node `st` is the user's own and only the user may write it.
Done OwnAndPrivate(const struct stat& st) {
  if (st.st_uid != ::geteuid()) return Done::Not("not the user's own");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Done::Not("writable by other users");
  return Done();
}

}  // namespace

Done PrepareIndexFolder(const std::string& folder) {
  if (Done made = MakeFolders(folder); !made.Ok()) return made;
  // O_NOFOLLOW: a link in place of the folder is refused, not gone
  // through to wherever it points.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR) {
      struct stat st;
      if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return Done::Not("a symbolic link");
    }
    return Done::Not(std::strerror(errno));
  }
  struct stat st;
  const int got = ::fstat(fd, &st);
  const int error = errno;
  ::close(fd);
  if (got != 0) return Done::Not(std::strerror(error));
  return OwnAndPrivate(st);
}

Done PrepareIndexFile(const std::string& file) {
  // O_NONBLOCK: a named pipe put there is not waited on.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return Done::Not(errno == ELOOP ? "a symbolic link" : std::strerror(errno));
  struct stat st;
  Done checked = ::fstat(fd, &st) != 0  ? Done::Not(std::strerror(errno))
                 : !S_ISREG(st.st_mode) ? Done::Not("not a regular file")
                                        : OwnAndPrivate(st);
  // An index made before files were kept for the user alone.
  if (checked.Ok() && (st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)
    checked = Done::Not(std::strerror(errno));
  ::close(fd);
  return checked;
}
