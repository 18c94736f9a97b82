// SPDX-License-Identifier: MIT
#include "platform/Node.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Entry.h"
#include "platform/RunWatcher.h"
#include "platform/linux/NodeOpen.h"
#include "platform/src/AttributeValue.h"
#include "platform/src/FileSystem.h"
#include "platform/src/NodeAttributeStore.h"
#include "platform/src/StorageInternals.h"

// Holds one open file or folder and reaches its typed attributes through an attribute store. SetTo
// opens the node and Adopt joins the descriptor with its store; without a node the other calls
// return status_. An attribute is stored with its type code ahead of its value: WriteAttr builds
// that form, and ReadAttrValue takes it apart for ReadAttr and GetAttrInfo.
BNode::BNode(const BEntry* entry) { SetTo(entry); }

BNode::BNode(const entry_ref* ref) { SetTo(ref); }

BNode::BNode() = default;

BNode::~BNode() = default;

status_t BNode::SetTo(const BEntry* entry) {
  Unset();
  if (entry == nullptr || entry->InitCheck() != B_OK) return status_ = B_NO_INIT;
  FileDescriptor fd;
  const status_t status =
      OpenExistingNode(StorageInternals::AtFd(*entry), StorageInternals::AtName(*entry), O_RDONLY,
                       NodeKinds::kRegularOrFolder, Links::kRefuse, &fd);
  if (status != B_OK) return status_ = status;
  Adopt(std::move(fd), *entry);
  return status_;
}

status_t BNode::SetTo(const entry_ref* ref) {
  // Links are resolved while the entry is made, because the opening below refuses them. A caller's
  // own BEntry is opened as it stands, so one that names a link fails.
  BEntry entry(ref, true);
  return SetTo(&entry);
}

// The store was made with the descriptor's number, so it goes before that descriptor is closed.
void BNode::Unset() {
  attributes_.reset();
  fd_.Reset();
  status_ = B_NO_INIT;
}

// Descriptor and store move together, since the store works on that descriptor. `other` is left at
// B_NO_INIT, so its calls refuse from then on.
void BNode::TakeOver(BNode& other) {
  Unset();
  fd_ = std::move(other.fd_);
  attributes_ = std::move(other.attributes_);
  status_ = std::exchange(other.status_, B_NO_INIT);
}

void BNode::Adopt(FileDescriptor fd, const BEntry& entry) {
  fd_ = std::move(fd);
  // The store gets its number from fd_, which must therefore hold the descriptor already; `fd` has
  // been moved from.
  attributes_ = std::make_unique<NodeAttributeStore>(fd_.Get(), StorageInternals::PlaceOf(entry));
  status_ = B_OK;
}

status_t BNode::GetSize(off_t* size) const {
  if (status_ != B_OK) return status_;
  if (size == nullptr) return B_BAD_VALUE;
  struct stat st;
  const status_t status = CurrentFileSystem().Stat(fd_.Get(), &st);
  if (status != B_OK) return status;
  *size = st.st_size;
  return B_OK;
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                         size_t length) {
  if (status_ != B_OK) return status_;
  if (name == nullptr || *name == '\0' || (buffer == nullptr && length > 0)) return B_BAD_VALUE;
  // A value is replaced as a whole, so writing from a later offset is refused.
  if (offset != 0) return B_NOT_SUPPORTED;
  const StoredValue value(type, buffer, length);
  const status_t status = attributes_->Write(name, value.data(), value.size());
  if (status != B_OK) {
    if (RunWatcher* watcher = CurrentRunWatcher())
      watcher->NewFileFailed(NewFileStep::kWrite, status);
    return status;
  }
  // The count leaves out the type code stored with the value: 5 bytes written return 5.
  return static_cast<ssize_t>(length);
}

status_t BNode::ReadAttrValue(const char* name, type_code* type, std::string* value) const {
  if (status_ != B_OK) return status_;
  if (name == nullptr || *name == '\0' || type == nullptr || value == nullptr) return B_BAD_VALUE;
  std::string stored;
  status_t status = attributes_->Read(name, &stored);
  // Callers of the public methods see a missing attribute as B_ENTRY_NOT_FOUND, whatever the store
  // calls it.
  if (status == B_ENTRY_NO_ATTR) status = B_ENTRY_NOT_FOUND;
  if (status != B_OK) return status;
  status = DecodeType(stored, type);
  if (status != B_OK) return status;
  value->assign(stored, kTypeCodeSize, std::string::npos);
  return B_OK;
}

// The type asked for is not compared with the stored one; GetAttrInfo tells a caller which type it
// has.
ssize_t BNode::ReadAttr(const char* name, type_code /*type*/, off_t offset, void* buffer,
                        size_t length) const {
  type_code storedType;
  std::string value;
  const status_t status = ReadAttrValue(name, &storedType, &value);
  if (status != B_OK) return status;
  if (offset < 0 || (buffer == nullptr && length > 0)) return B_BAD_VALUE;
  if (static_cast<uint64>(offset) >= value.size()) return 0;
  // For a value of 10 bytes, offset 4 and length 20 copy the 6 bytes left; offset 10 has already
  // returned 0 above, which keeps this subtraction from wrapping.
  const size_t count = std::min(length, value.size() - static_cast<size_t>(offset));
  std::memcpy(buffer, value.data() + offset, count);
  return static_cast<ssize_t>(count);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const {
  if (info == nullptr) return B_BAD_VALUE;
  std::string value;
  const status_t status = ReadAttrValue(name, &info->type, &value);
  if (status != B_OK) return status;
  info->size = static_cast<off_t>(value.size());
  return B_OK;
}

status_t BNode::RemoveAttr(const char* name) {
  if (status_ != B_OK) return status_;
  if (name == nullptr || *name == '\0') return B_BAD_VALUE;
  return attributes_->Remove(name);
}

status_t BNode::GetAttrNames(std::vector<std::string>* names) const {
  if (status_ != B_OK) return status_;
  if (names == nullptr) return B_BAD_VALUE;
  names->clear();
  return attributes_->List(names);
}
