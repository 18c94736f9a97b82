// The sidecar: attributes that the file system would not hold as extended
// attributes, kept as files "<folder>/.attributes/<file name>/<name>".
// Each file holds the same bytes as the extended attribute would: the
// type code in big-endian order, then the value. Every call opens each
// step of the path without following symbolic links, so a link planted in
// the sidecar's place is never written through.
#ifndef PLATFORM_SIDECAR_H
#define PLATFORM_SIDECAR_H

#include <string>
#include <vector>

#include "SupportDefs.h"

// The file name under which an attribute is kept: '/' and '%' are written
// as "%2F" and "%25", and a leading '.' as "%2E", so that every attribute
// name gives one plain file name.
std::string EncodeSidecarName(const char* attributeName);
// The attribute name of a sidecar file, or "" for a file that is not one.
std::string DecodeSidecarName(const std::string& fileName);

// Replaces the attribute's file with `value`, atomically: a reader sees the
// old value or the new one, never a part.
status_t WriteSidecarAttr(int folderFd, const std::string& leaf,
                          const char* name, const std::string& value);
// B_ENTRY_NOT_FOUND when the sidecar holds no such attribute.
status_t ReadSidecarAttr(int folderFd, const std::string& leaf,
                         const char* name, std::string* value);
// B_OK also when there was nothing to remove.
status_t RemoveSidecarAttr(int folderFd, const std::string& leaf,
                           const char* name);
// Appends the names of the attributes kept for the file.
status_t ListSidecarAttrs(int folderFd, const std::string& leaf,
                          std::vector<std::string>* names);
// Whether anything stands in the sidecar's place for the file.
bool SidecarExists(int folderFd, const std::string& leaf);
// Removes every attribute kept for the file, and its folder.
status_t RemoveSidecar(int folderFd, const std::string& leaf);

#endif  // PLATFORM_SIDECAR_H
