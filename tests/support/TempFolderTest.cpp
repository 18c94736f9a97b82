// SPDX-License-Identifier: MIT
#include "tests/support/TempFolderTest.h"

#include <ftw.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/linux/BootVolume.h"

namespace {

// Gives each test a folder of its own and removes it with its contents. SetUp makes the folder and
// puts a boot volume in it; TearDown first points the boot volume elsewhere, then removes the
// tree. RemoveOne is called by nftw for each entry, and a failure ends the walk.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

}  // namespace

// Contents go before their folder, since only an empty folder can be removed, and symbolic links
// are removed, not followed.
void RemoveTree(const std::string& path) {
  ::nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempTemplate() {
  const char* base = getenv("TMPDIR");
  return std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
         "/inbox-import-test-XXXXXX";
}

void TempFolderTest::SetUp() {
  std::string pattern = TempTemplate();
  ASSERT_NE(::mkdtemp(&pattern[0]), nullptr) << std::strerror(errno);
  // Set only once the folder exists: TearDown runs even after a failed SetUp and skips the removal
  // when this is empty.
  folder_ = pattern;
  ASSERT_TRUE(UseNewBootVolume(Boot()));
}

void TempFolderTest::TearDown() {
  SetBootVolume("/nonexistent-boot-volume-of-a-finished-test");
  if (!folder_.empty()) RemoveTree(folder_);
}

std::string TempFolderTest::WriteFile(const std::string& name, const std::string& bytes) const {
  const std::string path = PathOf(name);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  EXPECT_TRUE(out.good()) << path;
  return path;
}

std::vector<std::string> TempFolderTest::InboxNames() const { return FolderEntries(Inbox()); }
