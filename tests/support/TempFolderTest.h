// SPDX-License-Identifier: MIT
// The fixture most tests use: a fresh folder of their own, with a boot
// volume and an empty inbox in it.
#ifndef TESTS_TEMP_FOLDER_TEST_H
#define TESTS_TEMP_FOLDER_TEST_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Folders.h"

// The pattern for mkdtemp and mkstemp of a test's own folder or file:
// under $TMPDIR, or /tmp.
std::string TempTemplate();
// Removes the folder at `path` and everything in it.
void RemoveTree(const std::string& path);

// A test that works in a folder of its own, made with mkdtemp and removed
// with everything in it afterwards. The boot volume is set to Boot(), with
// an empty inbox, and unset again at the end.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::string& Folder() const { return folder_; }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  std::string Boot() const { return folder_ + "/boot"; }
  std::string Inbox() const { return InboxOf(Boot()); }
  // Writes `bytes` to the file `name` in the folder; returns its path.
  std::string WriteFile(const std::string& name, const std::string& bytes) const;
  // The names in the inbox, sorted, hidden ones (the sidecar) left out.
  std::vector<std::string> InboxNames() const;

 private:
  std::string folder_;
};

#endif  // TESTS_TEMP_FOLDER_TEST_H
