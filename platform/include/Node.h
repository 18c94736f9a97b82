// BNode: a file or folder whose attributes are read and written.
//
// An attribute is kept as the Linux extended attribute "user." + name,
// whose value is the type code in big-endian order followed by the
// attribute's bytes. An attribute the file system refuses to hold that
// way (no room, too large, not supported) is kept instead in the file
// "<folder>/.attributes/<file name>/<attribute name>" with the same
// layout. Reading looks in both places. Nothing is ever written through a
// symbolic link.
#ifndef PLATFORM_NODE_H
#define PLATFORM_NODE_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "FileDescriptor.h"
#include "String.h"
#include "SupportDefs.h"
#include "TypeConstants.h"

class BEntry;
struct entry_ref;
struct SidecarPlace;

struct attr_info {
  type_code type;
  off_t size;
};

class BNode {
 public:
  BNode() = default;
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
  // The first call after the node was opened answers with the size that
  // the opening saw on the descriptor, as nothing was done through the
  // node since; later calls, and any after a write, ask the file system.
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

  int Fd() const { return fd_.Get(); }

 protected:
  // Takes an open descriptor of the node, the place it was opened at and,
  // when known, the size its check saw.
  void Adopt(FileDescriptor fd, const BEntry& entry, off_t sizeWhenOpened = -1);
  // For a write through the node: the size seen when opening is past.
  void ForgetSizeWhenOpened() { sizeWhenOpened_ = -1; }
  void SetStatus(status_t status) { status_ = status; }
  // For a node just created, whose sidecar has been cleared.
  void MarkSidecarAbsent();

 private:
  // WriteAttr's work, without telling the run's watcher of a failure.
  ssize_t StoreAttr(const char* name, type_code type, off_t offset, const void* buffer,
                    size_t length);
  bool SidecarMayExist() const;
  // Where this node's sidecar lies; the node's identity is taken once.
  SidecarPlace Place() const;

  // The folder holding the node, for its sidecar: opened from folder_
  // the first time it is needed, when the node came from a path.
  int FolderFd() const;

  FileDescriptor fd_;
  mutable SharedDescriptor dir_;
  std::string folder_;
  std::string leaf_;
  status_t status_ = B_NO_INIT;
  // Whether the sidecar folder of this node may hold attributes; checked
  // once, so that a new file with no sidecar costs no further calls.
  mutable int sidecarState_ = -1;
  mutable std::string owner_;
  // -1 once used, or when the node was not opened through a check.
  mutable off_t sizeWhenOpened_ = -1;
};

#endif  // PLATFORM_NODE_H
