// SPDX-License-Identifier: MIT
#include "tests/support/FileChecks.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstring>
#include <fstream>
#include <sstream>

// Looks at files through system calls and streams alone, so that tests can hold what the platform
// layer stored against what is on the disk. Attributes are gathered into a map by name, and the
// value helpers build the bytes to expect there: a type code of four characters, then the data.
bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sizes are asked for first with a null buffer, then the data is fetched. A path that cannot be
// listed gives an empty map, just like a file without attributes.
std::map<std::string, std::string> RawExtendedAttributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return attributes;
  std::string names(static_cast<size_t>(size), '\0');
  size = ::listxattr(path.c_str(), &names[0], names.size());
  // The names stand one after another, each closed by a NUL: for "user.a" and "user.b" the list is
  // 14 bytes and `at` goes 0, 7, 14.
  for (size_t at = 0; size > 0 && at < static_cast<size_t>(size);) {
    const std::string name(names.c_str() + at);
    at += name.size() + 1;
    if (name.compare(0, 5, "user.") != 0) continue;
    ssize_t length = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    std::string value(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) ::getxattr(path.c_str(), name.c_str(), &value[0], value.size());
    attributes[name.substr(5)] = value;
  }
  return attributes;
}

std::string RawAttribute(const std::string& path, const std::string& name) {
  const std::map<std::string, std::string> attributes = RawExtendedAttributes(path);
  const auto found = attributes.find(name);
  return found == attributes.end() ? "(none)" : found->second;
}

std::string StoredValue(const char typeCode[5], const std::string& bytes) {
  return std::string(typeCode, 4) + bytes;
}

// "New" becomes 8 bytes: CSTR, the three letters and the NUL.
std::string Text(const std::string& value) { return StoredValue("CSTR", value + '\0'); }

std::string Int32Bytes(int32_t value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// A missing file gives no bytes and time 0, so two snapshots of it compare equal.
FileSnapshot SnapshotOf(const std::string& path) {
  FileSnapshot snapshot;
  snapshot.bytes = ReadFile(path);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0)
    snapshot.modifiedNanoseconds =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return snapshot;
}
