// The sidecar: attributes that the file system would not hold as extended
// attributes, kept as files "<folder>/.attributes/<file name>/<name>".
// Each file holds the same bytes as the extended attribute would: the
// type code in big-endian order, then the value.
//
// The folder of a file is marked with the identity of the file it belongs
// to (device, inode and birth time), so that attributes left behind by a
// deleted file never attach themselves to another file that later gets
// the same name, however it came there. Every call opens each step of the
// path without following symbolic links, so a link planted in the
// sidecar's place is never written through.
#ifndef PLATFORM_SIDECAR_H
#define PLATFORM_SIDECAR_H

#include <string>
#include <vector>

#include "SupportDefs.h"

// The place of one file's sidecar, and the identity of that file.
struct SidecarPlace {
  int folderFd;       // the folder that holds the file
  std::string leaf;   // the file's name in it
  std::string owner;  // SidecarOwnerOf() the file
};

// The identity the sidecar folder of the open file is marked with.
std::string SidecarOwnerOf(int nodeFd);

// The file name under which an attribute is kept: '/' and '%' are written
// as "%2F" and "%25", and a leading '.' as "%2E", so that every attribute
// name gives one plain file name.
std::string EncodeSidecarName(const char* attributeName);
// The attribute name of a sidecar file, or "" for a file that is not one.
std::string DecodeSidecarName(const std::string& fileName);

// Replaces the attribute with `value`, atomically. A folder found marked
// for another file is emptied first.
status_t WriteSidecarAttr(const SidecarPlace& place, const char* name, const std::string& value);
// B_ENTRY_NOT_FOUND when the sidecar holds no such attribute of this file.
status_t ReadSidecarAttr(const SidecarPlace& place, const char* name, std::string* value);
// B_OK also when there was nothing to remove.
status_t RemoveSidecarAttr(const SidecarPlace& place, const char* name);
// Appends the names of the attributes kept for the file.
status_t ListSidecarAttrs(const SidecarPlace& place, std::vector<std::string>* names);

// Whether anything stands in the sidecar's place for the name.
bool SidecarExists(int folderFd, const std::string& leaf);
// Removes every attribute kept for the name, and its folder.
status_t RemoveSidecar(int folderFd, const std::string& leaf);

#endif  // PLATFORM_SIDECAR_H
