#include "BootFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "DisplayText.h"

namespace {

// Why the folder `path` cannot be used or made; "" when it is a folder
// now. `*created` tells whether it was made here.
std::string MakeFolder(const std::string& path, bool* created) {
  *created = false;
  if (::mkdir(path.c_str(), 0700) == 0) {
    *created = true;
    return "";
  }
  const int mkdirError = errno;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? "" : path + " is not a folder";
  if (mkdirError == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return path + " is a symbolic link to nothing";
  return std::strerror(mkdirError);
}

// Makes every missing folder of `path`. Returns "" or what stands in the
// way; `*created` tells whether the last one was made here.
std::string MakeFolders(const std::string& path, bool* created) {
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string prefix = path.substr(0, at);
    if (!prefix.empty()) {
      const std::string problem = MakeFolder(prefix, created);
      if (!problem.empty()) return problem;
    }
    if (at == std::string::npos) return "";
  }
}

}  // namespace

bool PrepareInbox(const std::string& bootFolder, std::string* error) {
  const std::string inbox = bootFolder + "/home/mail/in";
  bool created = false;
  const std::string problem = MakeFolders(inbox, &created);
  if (!problem.empty()) {
    *error = "cannot make the inbox folder " + inbox + ": " + problem;
    return false;
  }
  if (created)
    fprintf(stderr, "inbox-import: created the inbox folder %s\n", ShownText(inbox).c_str());
  if (access(inbox.c_str(), W_OK | X_OK) != 0) {
    *error = "cannot write to the inbox folder " + inbox + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
