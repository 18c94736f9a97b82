// SPDX-License-Identifier: MIT
#include "tests/support/Folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/linux/BootVolume.h"

// Builds the folders of a boot volume and lists what a folder holds. For a new volume the boot
// folder is made first, then the path to the inbox, and SetBootVolume() comes last, so that a
// failure in making folders leaves the current volume in use.
std::string InboxOf(const std::string& boot) { return boot + "/home/mail/in"; }

::testing::AssertionResult MakeInboxIn(const std::string& boot) {
  // mkdir() makes one level at a time, so parents come first. It also fails on a folder that
  // exists, so a second call for the same `boot` reports "/home".
  for (const std::string& folder : {boot + "/home", boot + "/home/mail", InboxOf(boot)}) {
    if (::mkdir(folder.c_str(), 0755) != 0)
      return ::testing::AssertionFailure()
             << "cannot make " << folder << ": " << std::strerror(errno);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult UseNewBootVolume(const std::string& boot) {
  if (::mkdir(boot.c_str(), 0755) != 0)
    return ::testing::AssertionFailure() << "cannot make " << boot << ": " << std::strerror(errno);
  const ::testing::AssertionResult made = MakeInboxIn(boot);
  if (!made) return made;
  const status_t status = SetBootVolume(boot.c_str());
  if (status != B_OK)
    return ::testing::AssertionFailure()
           << "cannot use " << boot << " as the boot volume: " << status;
  return ::testing::AssertionSuccess();
}

std::vector<std::string> FolderEntries(const std::string& folder, HiddenEntries hidden) {
  std::vector<std::string> names;
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (struct dirent* item = ::readdir(listing)) {
      const std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      const bool isHidden = name[0] == '.';
      // For kLeftOut the right-hand comparison is false, which keeps the names without a dot; for
      // kOnly it is true and keeps the others.
      if (hidden == HiddenEntries::kListed || isHidden == (hidden == HiddenEntries::kOnly))
        names.push_back(name);
    }
    ::closedir(listing);
  }
  // readdir() promises no order.
  std::sort(names.begin(), names.end());
  return names;
}
