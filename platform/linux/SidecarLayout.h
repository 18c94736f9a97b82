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

#include <string>

// The folder, inside each folder, that holds the sidecar folders of its
// files.
inline constexpr char kSidecarFolderName[] = ".attributes";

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
