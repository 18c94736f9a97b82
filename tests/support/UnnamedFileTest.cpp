// SPDX-License-Identifier: MIT
#include "tests/support/UnnamedFileTest.h"

#include "platform/Directory.h"
#include "platform/Entry.h"
#include "platform/Node.h"
#include "platform/linux/SidecarLayout.h"

// Makes files with known text and attributes, and states which attributes they should show.
// MakeFile and Expected take the same `big` character and both build the long value with Big, so
// what AttributesOf reads can be compared directly with Expected. A `big` of '\0' means no long
// attribute.
std::string Big(char c) { return std::string(100000, c); }

std::map<std::string, std::string> AttributesOf(const std::string& path) {
  std::map<std::string, std::string> values;
  const BEntry entry(path.c_str());
  const BNode node(&entry);
  std::vector<std::string> names;
  // A failed listing gives an entry that names the path, so it can't pass for a file without
  // attributes.
  if (node.GetAttrNames(&names) != B_OK) return {{"(cannot list)", path}};
  for (const std::string& name : names) {
    type_code type = 0;
    std::string value;
    // An attribute that can't be read is left out, and so shows as missing in a comparison.
    if (node.ReadAttrValue(name.c_str(), &type, &value) == B_OK) values[name] = value;
  }
  return values;
}

std::unique_ptr<BFile> UnnamedFileTest::MakeFile(const char* name, const std::string& text,
                                                 char big) {
  BDirectory folder(Inbox().c_str());
  BEntry entry(&folder, name);
  auto file = std::make_unique<BFile>(&entry, kUnnamed);
  EXPECT_EQ(file->InitCheck(), B_OK) << name;
  EXPECT_EQ(file->Write(text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // The length 3 counts the closing null, which is stored as part of the value.
  EXPECT_EQ(file->WriteAttr("MAIL:subject", B_STRING_TYPE, 0, "Hi", 3), 3);
  if (big != '\0') {
    const std::string value = Big(big);
    EXPECT_EQ(file->WriteAttr("MAIL:to", B_STRING_TYPE, 0, value.data(), value.size()),
              static_cast<ssize_t>(value.size()));
  }
  return file;
}

std::map<std::string, std::string> UnnamedFileTest::Expected(char big) const {
  // The explicit length keeps the null; a plain "Hi" would be two bytes and not match what
  // MakeFile wrote.
  std::map<std::string, std::string> values = {{"MAIL:subject", std::string("Hi", 3)}};
  if (big != '\0') values["MAIL:to"] = Big(big);
  return values;
}

std::vector<std::string> UnnamedFileTest::SidecarFolders() const {
  return FolderEntries(Here(kSidecarFolderName), HiddenEntries::kListed);
}
