// SPDX-License-Identifier: MIT
// Attributes kept as the Linux extended attributes "user." + name of an
// open node. Its calls keep the contract of NodeAttributeStore's.
#ifndef PLATFORM_XATTR_STORE_H
#define PLATFORM_XATTR_STORE_H

#include <cstddef>
#include <string>
#include <vector>

#include "platform/SupportDefs.h"

class XattrStore {
 public:
  // `nodeFd` stays open while the store is used; it is not closed here.
  explicit XattrStore(int nodeFd) : nodeFd_(nodeFd) {}

  // Write fails with the file system's own reason: B_DEVICE_FULL (no room
  // left for attributes), E2BIG, ERANGE or B_NOT_SUPPORTED tell that it
  // will not hold this value this way. Read fails with B_NOT_SUPPORTED,
  // B_NAME_TOO_LONG or ERANGE for a value it could never have held.
  [[nodiscard]] status_t Write(const char* name, const char* stored, size_t size);
  [[nodiscard]] status_t Read(const char* name, std::string* stored);
  [[nodiscard]] status_t Remove(const char* name);
  // A file system without extended attributes lists none.
  [[nodiscard]] status_t List(std::vector<std::string>* names);
  // Extended attributes go with their node: nothing is kept by name.
  [[nodiscard]] status_t Forget() { return B_OK; }

 private:
  int nodeFd_;
};

#endif  // PLATFORM_XATTR_STORE_H
