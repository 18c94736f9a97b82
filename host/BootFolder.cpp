// SPDX-License-Identifier: MIT
#include "host/BootFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/DisplayText.h"
#include "platform/linux/DefaultBootFolder.h"

namespace {

// Done when the folder `path` is a folder now, made here or not (as
// `*created` tells); otherwise why it cannot be used or made.
Done MakeFolder(const std::string& path, bool* created) {
  *created = false;
  if (::mkdir(path.c_str(), 0700) == 0) {
    *created = true;
    return Done();
  }
  const int mkdirError = errno;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? Done() : Done::Not(path + " is not a folder");
  if (mkdirError == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return Done::Not(path + " is a symbolic link to nothing");
  return Done::Not(std::strerror(mkdirError));
}

// Makes every missing folder of `path`: done, or what stands in the way.
// `*created` tells whether the last one was made here.
Done MakeFolders(const std::string& path, bool* created) {
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string prefix = path.substr(0, at);
    if (!prefix.empty()) {
      if (Done made = MakeFolder(prefix, created); !made.Ok()) return made;
    }
    if (at == std::string::npos) return Done();
  }
}

}  // namespace

Done PrepareInbox(const std::string& bootFolder, RunOutput& output) {
  const std::string inbox = InboxFolderIn(bootFolder);
  bool created = false;
  if (Done made = MakeFolders(inbox, &created); !made.Ok())
    return Done::Not("cannot make the inbox folder " + inbox + ": " + made.Why());
  if (created) output.Say("created the inbox folder " + ShownText(inbox));
  if (access(inbox.c_str(), W_OK | X_OK) != 0)
    return Done::Not("cannot write to the inbox folder " + inbox + ": " + std::strerror(errno));
  return Done();
}
