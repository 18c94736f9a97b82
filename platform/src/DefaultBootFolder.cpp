// SPDX-License-Identifier: MIT
#include "platform/linux/DefaultBootFolder.h"

#include <cstdlib>

// Builds the paths from the environment as text alone; no folder is created or looked for.
std::string DefaultBootFolder() {
  const char* data = getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME counts as unset, and HOME is tried instead.
  if (data != nullptr && data[0] == '/') return std::string(data) + "/inbox-import/boot";
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/.local/share/inbox-import/boot";
}

std::string InboxFolderIn(const std::string& bootFolder) { return bootFolder + "/home/mail/in"; }
