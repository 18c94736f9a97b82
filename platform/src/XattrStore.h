// Attributes kept as the Linux extended attributes "user." + name of an
// open node.
#ifndef PLATFORM_XATTR_STORE_H
#define PLATFORM_XATTR_STORE_H

#include "AttributeStore.h"

class XattrStore final : public AttributeStore {
 public:
  // `nodeFd` stays open while the store is used; it is not closed here.
  explicit XattrStore(int nodeFd) : nodeFd_(nodeFd) {}

  // Write fails with the file system's own reason: B_DEVICE_FULL (no room
  // left for attributes), E2BIG, ERANGE or B_NOT_SUPPORTED tell that it
  // will not hold this value this way. Read fails with B_NOT_SUPPORTED,
  // B_NAME_TOO_LONG or ERANGE for a value it could never have held.
  [[nodiscard]] status_t Write(const char* name, const char* stored, size_t size) override;
  [[nodiscard]] status_t Read(const char* name, std::string* stored) override;
  [[nodiscard]] status_t Remove(const char* name) override;
  // A file system without extended attributes lists none.
  [[nodiscard]] status_t List(std::vector<std::string>* names) override;
  // Extended attributes go with their node: nothing is kept by name.
  [[nodiscard]] status_t Forget() override { return B_OK; }

 private:
  int nodeFd_;
};

#endif  // PLATFORM_XATTR_STORE_H
