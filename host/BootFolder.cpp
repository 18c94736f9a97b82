#include "BootFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Creates every missing folder of `path`. Returns false with errno set.
bool MakeFolders(const std::string& path) {
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string prefix = path.substr(0, at);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) return true;
  }
}

}  // namespace

bool PrepareInbox(const std::string& bootFolder, std::string* error) {
  const std::string inbox = bootFolder + "/home/mail/in";
  struct stat st;
  if (stat(inbox.c_str(), &st) != 0) {
    if (!MakeFolders(inbox)) {
      *error = "cannot create the inbox folder " + inbox + ": " + std::strerror(errno);
      return false;
    }
    fprintf(stderr, "inbox-import: created the inbox folder %s\n", inbox.c_str());
  } else if (!S_ISDIR(st.st_mode)) {
    *error = "the inbox " + inbox + " is not a folder";
    return false;
  }
  if (access(inbox.c_str(), W_OK | X_OK) != 0) {
    *error = "cannot write to the inbox folder " + inbox + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
