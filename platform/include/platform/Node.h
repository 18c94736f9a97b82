// SPDX-License-Identifier: MIT
// BNode: a file or folder whose attributes are read and written.
//
// An attribute is kept as the Linux extended attribute "user." + name,
// whose value is the type code in big-endian order followed by the
// attribute's bytes. An attribute the file system refuses to hold that
// way (no room, too large, not supported) is kept instead in the node's
// sidecar folder beside it, with the same layout (SidecarLayout.h).
// Reading looks in both places. Nothing is ever written through a
// symbolic link.
#ifndef PLATFORM_NODE_H
#define PLATFORM_NODE_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/String.h"
#include "platform/SupportDefs.h"
#include "platform/TypeConstants.h"

class BEntry;
class NodeAttributeStore;
struct entry_ref;

struct attr_info {
  type_code type;
  off_t size;
};

class BNode {
 public:
  BNode();
  explicit BNode(const BEntry* entry);
  explicit BNode(const entry_ref* ref);
  BNode(const BNode&) = delete;
  BNode& operator=(const BNode&) = delete;
  virtual ~BNode();

  // Opens the regular file or folder of the entry itself (a symbolic link
  // is not followed; any other kind of node is refused with B_BAD_TYPE).
  status_t SetTo(const BEntry* entry);
  // As above, but a symbolic link named by the ref is followed.
  status_t SetTo(const entry_ref* ref);
  void Unset();
  status_t InitCheck() const { return status_; }

  // The size of the node in bytes; not B_OK when the node is not open.
  status_t GetSize(off_t* size) const;

  // Creates or replaces the attribute with the given type and bytes.
  // Only offset 0 is supported. Returns the number of bytes written, or a
  // negative status when the attribute could be stored nowhere.
  ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                    size_t length);
  // Copies up to `length` bytes of the attribute from `offset`. Returns
  // the number of bytes copied, or B_ENTRY_NOT_FOUND when there is no such
  // attribute. The type is not checked.
  ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
                   size_t length) const;
  // Reads the whole attribute into `value` and its type into `*type`.
  status_t ReadAttrValue(const char* name, type_code* type, std::string* value) const;
  status_t GetAttrInfo(const char* name, attr_info* info) const;
  status_t RemoveAttr(const char* name);
  // The names of all attributes, those in the sidecar included, each once.
  status_t GetAttrNames(std::vector<std::string>* names) const;

 protected:
  // Takes an open descriptor of the node and the place it was opened at.
  void Adopt(FileDescriptor fd, const BEntry& entry);
  void SetStatus(status_t status) { status_ = status; }
  // Takes over the node `other` holds, leaving it unset.
  void TakeOver(BNode& other);
  NodeAttributeStore& Attributes() { return *attributes_; }

 private:
  friend class StorageInternals;

  FileDescriptor fd_;
  std::unique_ptr<NodeAttributeStore> attributes_;
  status_t status_ = B_NO_INIT;
};

#endif  // PLATFORM_NODE_H
