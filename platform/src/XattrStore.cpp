// SPDX-License-Identifier: MIT
#include "platform/src/XattrStore.h"

#include <cstring>

#include "platform/src/FileSystem.h"

namespace {

// Turns each attribute call into one on the current file system, putting the prefix before the
// name on the way in and cutting it off again when listing. Read and Remove report a missing
// attribute as B_ENTRY_NOT_FOUND.
const char kNamespace[] = "user.";

// "user." + name, kept on the stack for names of the usual length.
class XattrName {
 public:
  explicit XattrName(const char* name) {
    const size_t length = std::strlen(name);
    // The sizeof counts the prefix's terminator, which leaves room for the one after the name: 6 +
    // 58 fills all 64 bytes, and a name of 59 goes to the string.
    if (sizeof(kNamespace) + length <= sizeof(short_)) {
      std::memcpy(short_, kNamespace, sizeof(kNamespace) - 1);
      std::memcpy(short_ + sizeof(kNamespace) - 1, name, length + 1);
    } else {
      long_ = kNamespace + std::string(name);
    }
  }
  XattrName(const XattrName&) = delete;
  XattrName& operator=(const XattrName&) = delete;
  const char* c_str() const { return long_.empty() ? short_ : long_.c_str(); }

 private:
  char short_[64];
  std::string long_;
};

[[nodiscard]] status_t NotFoundIfAbsent(status_t status) {
  return status == B_ENTRY_NO_ATTR ? B_ENTRY_NOT_FOUND : status;
}

}  // namespace

status_t XattrStore::Write(const char* name, const char* stored, size_t size) {
  return CurrentFileSystem().SetAttribute(nodeFd_, XattrName(name).c_str(), stored, size);
}

status_t XattrStore::Read(const char* name, std::string* stored) {
  return NotFoundIfAbsent(
      CurrentFileSystem().GetAttribute(nodeFd_, XattrName(name).c_str(), stored));
}

status_t XattrStore::Remove(const char* name) {
  return NotFoundIfAbsent(CurrentFileSystem().RemoveAttribute(nodeFd_, XattrName(name).c_str()));
}

status_t XattrStore::List(std::vector<std::string>* names) {
  std::string list;
  const status_t status = CurrentFileSystem().ListAttributes(nodeFd_, &list);
  // Names already in the vector stay; found ones are appended.
  if (status == B_NOT_SUPPORTED) return B_OK;
  if (status != B_OK) return status;
  const size_t prefixLength = sizeof(kNamespace) - 1;
  for (size_t at = 0; at < list.size();) {
    const std::string entry(list.c_str() + at);
    // Entries end in a NUL, skipped by the + 1: "user.a" at 0 puts the next at 7.
    at += entry.size() + 1;
    // Attributes of other namespaces are left out.
    if (entry.compare(0, prefixLength, kNamespace) == 0)
      names->push_back(entry.substr(prefixLength));
  }
  return B_OK;
}
