// SPDX-License-Identifier: MIT
// Where the storage classes keep the attributes that a file system will not
// hold as extended attributes: beside the file, in a folder of its own.
// Stated here once for every program that looks at a folder from outside
// the classes (tests, tools, benchmarks); the classes read and write it
// themselves.
//
// The attributes of "<folder>/<file name>" are kept in the folder
// "<folder>/.attributes/<file name>/", each in a file named after the
// attribute (SidecarFileName) that holds what its extended attribute would
// hold: the type code in big-endian order, then the value's bytes.
#ifndef PLATFORM_SIDECAR_LAYOUT_H
#define PLATFORM_SIDECAR_LAYOUT_H

#include <cstring>
#include <string>
#include <string_view>

// The folder, inside each folder, that holds the sidecar folders of its
// files.
inline constexpr char kSidecarFolderName[] = ".attributes";

// A file being made without a name of its own, where the file system
// cannot make one with no name at all, lies in its folder under the
// hidden name "." + kUnnamedPrefix + "PID-N-SALT" (three decimal numbers)
// until it gets its name; so does what a stopped program left of one. The
// sidecar folder of such a file bears the same form without the dot. No
// file name of a message can take that form: a message name always ends
// in "_" and its time.
inline constexpr char kUnnamedPrefix[] = "%unnamed-";

// Whether `name` has the form of those names, with `lead` ("." or "")
// before the prefix.
inline bool IsUnnamedName(std::string_view name, std::string_view lead) {
  const size_t prefix = lead.size() + std::strlen(kUnnamedPrefix);
  if (name.size() <= prefix || name.substr(0, lead.size()) != lead ||
      name.substr(lead.size(), prefix - lead.size()) != kUnnamedPrefix)
    return false;
  int numbers = 1;
  bool digitBefore = false;
  for (const char c : name.substr(prefix)) {
    if (c >= '0' && c <= '9') {
      digitBefore = true;
    } else if (c == '-' && digitBefore && numbers < 3) {
      ++numbers;
      digitBefore = false;
    } else {
      return false;
    }
  }
  return numbers == 3 && digitBefore;
}

// Whether the entry `name` of a folder is one the storage classes keep for
// themselves (the sidecar folder, a file not named yet) rather than a file
// of the folder's own: every other entry of an inbox folder may be a
// message, a hidden name included.
inline bool IsStorageEntryName(std::string_view name) {
  return name == kSidecarFolderName || IsUnnamedName(name, ".");
}

// The file name under which an attribute is kept: '/' and '%' are written
// as "%2F" and "%25", and a leading '.' as "%2E", so that every attribute
// name gives one plain file name.
inline std::string SidecarFileName(const std::string& attributeName) {
  std::string encoded;
  for (size_t i = 0; i < attributeName.size(); ++i) {
    const char c = attributeName[i];
    if (c == '/')
      encoded += "%2F";
    else if (c == '%')
      encoded += "%25";
    else if (c == '.' && i == 0)
      encoded += "%2E";
    else
      encoded += c;
  }
  return encoded;
}

// The sidecar folder of the file `fileName`, relative to the file's
// folder: ".attributes/<file name>".
inline std::string SidecarFolderOf(const std::string& fileName) {
  return std::string(kSidecarFolderName) + "/" + fileName;
}

// Where the attribute `attributeName` of the file `fileName` is kept,
// relative to the file's folder.
inline std::string SidecarPathOf(const std::string& fileName, const std::string& attributeName) {
  return SidecarFolderOf(fileName) + "/" + SidecarFileName(attributeName);
}

#endif  // PLATFORM_SIDECAR_LAYOUT_H
