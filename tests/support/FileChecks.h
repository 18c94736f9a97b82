// SPDX-License-Identifier: MIT
// Files as the tests look at them from outside the platform layer: what
// stands at a path, their bytes, their attributes as the extended
// attributes hold them, and whether a file stayed unchanged.
#ifndef TESTS_FILE_CHECKS_H
#define TESTS_FILE_CHECKS_H

#include <cstdint>
#include <map>
#include <string>

// Whether anything stands at the path (a dangling link included).
bool PathExists(const std::string& path);

// The bytes of the file, whole.
std::string ReadFile(const std::string& path);

// The attributes of a file read straight from its extended attributes,
// without the platform layer: name (without "user.") to stored bytes
// (type code first).
std::map<std::string, std::string> RawExtendedAttributes(const std::string& path);

// One attribute read straight from the extended attributes as
// RawExtendedAttributes gives it, or "(none)" when the file has none of
// that name.
std::string RawAttribute(const std::string& path, const std::string& name);

// The type code and bytes of one stored value as the layer lays it out.
std::string StoredValue(const char typeCode[5], const std::string& bytes);
// A text attribute as it is stored: its type code, its bytes and a NUL.
std::string Text(const std::string& value);
// The 4 bytes of a number in the machine's order.
std::string Int32Bytes(int32_t value);

// The bytes and modification time of a file, for checking it is unchanged.
struct FileSnapshot {
  std::string bytes;
  long long modifiedNanoseconds = 0;
  bool operator==(const FileSnapshot& other) const {
    return bytes == other.bytes && modifiedNanoseconds == other.modifiedNanoseconds;
  }
};
FileSnapshot SnapshotOf(const std::string& path);

#endif  // TESTS_FILE_CHECKS_H
