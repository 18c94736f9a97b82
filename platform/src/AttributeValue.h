// SPDX-License-Identifier: MIT
// The bytes an attribute is stored as, wherever it is kept: its type code
// in big-endian order, so that a dump of the raw bytes shows it as text,
// then its own bytes.
#ifndef PLATFORM_ATTRIBUTE_VALUE_H
#define PLATFORM_ATTRIBUTE_VALUE_H

#include <cstddef>
#include <string>

#include "platform/SupportDefs.h"
#include "platform/TypeConstants.h"

constexpr size_t kTypeCodeSize = 4;

// The stored bytes of one value, kept on the stack when short, as most
// values are.
class StoredValue {
 public:
  StoredValue(type_code type, const void* bytes, size_t length);
  StoredValue(const StoredValue&) = delete;
  StoredValue& operator=(const StoredValue&) = delete;
  const char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  char short_[256];
  std::string long_;
  char* data_ = short_;
  size_t size_;
};

// The type code at the front of stored bytes; B_BAD_TYPE when they are too
// short to hold one.
[[nodiscard]] status_t DecodeType(const std::string& stored, type_code* type);

#endif  // PLATFORM_ATTRIBUTE_VALUE_H
