// SPDX-License-Identifier: MIT
// Numbers kept in the index as the bytes they are in memory, in the
// machine's own order: the index is the machine's own, a cache never
// carried elsewhere.
#ifndef INDEX_RAW_BYTES_H
#define INDEX_RAW_BYTES_H

#include <cstring>
#include <string>

template <typename T>
void AppendRaw(std::string* out, const T& value) {
  out->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// The value whose bytes begin at `at`, which need not be aligned for it.
template <typename T>
T RawAt(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

#endif  // INDEX_RAW_BYTES_H
