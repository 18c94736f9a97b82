// SPDX-License-Identifier: MIT
#include "platform/src/AttributeValue.h"

#include <cstring>

// Packs a type code and its value into one buffer, and reads the code back; values up to 252 bytes
// fit the inline array.
StoredValue::StoredValue(type_code type, const void* bytes, size_t length)
    : size_(kTypeCodeSize + length) {
  if (size_ > sizeof(short_)) {
    long_.resize(size_);
    data_ = &long_[0];
  }
  for (size_t i = 0; i < kTypeCodeSize; ++i)
    data_[i] = static_cast<char>((type >> (8 * (kTypeCodeSize - 1 - i))) & 0xFF);
  if (length > 0) std::memcpy(data_ + kTypeCodeSize, bytes, length);
}

status_t DecodeType(const std::string& stored, type_code* type) {
  if (stored.size() < kTypeCodeSize) return B_BAD_TYPE;
  type_code code = 0;
  // The cast keeps bytes of 0x80 and above from sign-extending over the code's higher bits.
  for (size_t i = 0; i < kTypeCodeSize; ++i)
    code = (code << 8) | static_cast<unsigned char>(stored[i]);
  *type = code;
  return B_OK;
}
