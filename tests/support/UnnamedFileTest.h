// SPDX-License-Identifier: MIT
// What the tests of files made without a name (B_CREATE_UNNAMED) share: a
// fixture that makes them in its inbox, and a reader of a file's attributes.
#ifndef TESTS_UNNAMED_FILE_TEST_H
#define TESTS_UNNAMED_FILE_TEST_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/StorageDefs.h"
#include "tests/support/Folders.h"
#include "tests/support/TestSupport.h"

// The mode a file without a name is made with.
constexpr uint32 kUnnamed = B_READ_WRITE | B_CREATE_FILE | B_CREATE_UNNAMED;

// A value too large for an extended attribute on any Linux file system:
// it goes to the sidecar.
std::string Big(char c);

// Every attribute of the file, name to value, read through the layer.
std::map<std::string, std::string> AttributesOf(const std::string& path);

// Files are made in the inbox, a folder of the test's own.
class UnnamedFileTest : public TempFolderTest {
 protected:
  std::string Here(const std::string& name) const { return Inbox() + "/" + name; }

  // A file made without a name, aimed at `name` in the inbox, with its
  // text, a small attribute and, with `big`, one for the sidecar.
  std::unique_ptr<BFile> MakeFile(const char* name, const std::string& text, char big = '\0');
  // The attributes MakeFile gives a file.
  std::map<std::string, std::string> Expected(char big) const;
  // The sidecar root's entries.
  std::vector<std::string> SidecarFolders() const;
};

#endif  // TESTS_UNNAMED_FILE_TEST_H
