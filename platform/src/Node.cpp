#include "Node.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Entry.h"
#include "FaultSeam.h"
#include "NodeOpen.h"
#include "RunWatcher.h"
#include "Sidecar.h"

namespace {

const char kNamespace[] = "user.";
const size_t kTypeCodeSize = 4;

// "user." + name, kept on the stack for names of the usual length.
class XattrName {
 public:
  explicit XattrName(const char* name) {
    const size_t length = std::strlen(name);
    if (sizeof(kNamespace) + length <= sizeof(short_)) {
      std::memcpy(short_, kNamespace, sizeof(kNamespace) - 1);
      std::memcpy(short_ + sizeof(kNamespace) - 1, name, length + 1);
    } else {
      long_ = kNamespace + std::string(name);
    }
  }
  XattrName(const XattrName&) = delete;
  XattrName& operator=(const XattrName&) = delete;
  const char* c_str() const { return long_.empty() ? short_ : long_.c_str(); }

 private:
  char short_[64];
  std::string long_;
};

// The bytes stored for an attribute: its type code in big-endian order,
// then its own bytes. Kept on the stack when short, as most values are.
class StoredValue {
 public:
  StoredValue(type_code type, const void* buffer, size_t length) : size_(kTypeCodeSize + length) {
    if (size_ > sizeof(short_)) {
      long_.resize(size_);
      data_ = &long_[0];
    }
    for (size_t i = 0; i < kTypeCodeSize; ++i)
      data_[i] = static_cast<char>((type >> (8 * (kTypeCodeSize - 1 - i))) & 0xFF);
    if (length > 0) std::memcpy(data_ + kTypeCodeSize, buffer, length);
  }
  StoredValue(const StoredValue&) = delete;
  StoredValue& operator=(const StoredValue&) = delete;
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  std::string str() const { return std::string(data_, size_); }

 private:
  char short_[256];
  std::string long_;
  char* data_ = short_;
  size_t size_;
};

status_t DecodeType(const std::string& stored, type_code* type) {
  if (stored.size() < kTypeCodeSize) return B_BAD_TYPE;
  type_code code = 0;
  for (size_t i = 0; i < kTypeCodeSize; ++i)
    code = (code << 8) | static_cast<unsigned char>(stored[i]);
  *type = code;
  return B_OK;
}

// The errors with which a file system says it cannot hold this attribute
// as an extended attribute, so that it must be kept in the sidecar.
bool BelongsInSidecar(int error) {
  return error == ENOSPC || error == E2BIG || error == ERANGE || error == ENOTSUP ||
         error == EOPNOTSUPP;
}

status_t ReadXattr(int fd, const char* name, std::string* stored) {
  for (;;) {
    ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return LastErrorStatus();
    stored->resize(static_cast<size_t>(size));
    ssize_t got = ::fgetxattr(fd, name, &(*stored)[0], stored->size());
    if (got >= 0) {
      stored->resize(static_cast<size_t>(got));
      return B_OK;
    }
    if (errno != ERANGE) return LastErrorStatus();  // grew meanwhile: again
  }
}

}  // namespace

BNode::BNode(const BEntry* entry) { SetTo(entry); }

BNode::BNode(const entry_ref* ref) { SetTo(ref); }

BNode::~BNode() = default;

status_t BNode::SetTo(const BEntry* entry) {
  Unset();
  if (entry == nullptr || entry->InitCheck() != B_OK) return status_ = B_NO_INIT;
  FileDescriptor fd;
  off_t size = -1;
  status_t status = OpenExistingNode(entry->AtFd(), entry->AtName(), O_RDONLY,
                                     NodeKinds::kRegularOrFolder, Links::kRefuse, &fd, &size);
  if (status != B_OK) return status_ = status;
  Adopt(std::move(fd), *entry, size);
  return status_;
}

status_t BNode::SetTo(const entry_ref* ref) {
  BEntry entry(ref, true);
  return SetTo(&entry);
}

void BNode::Unset() {
  fd_.Reset();
  dir_.reset();
  folder_.clear();
  leaf_.clear();
  owner_.clear();
  status_ = B_NO_INIT;
  sidecarState_ = -1;
  sizeWhenOpened_ = -1;
}

void BNode::Adopt(FileDescriptor fd, const BEntry& entry, off_t sizeWhenOpened) {
  fd_ = std::move(fd);
  sizeWhenOpened_ = sizeWhenOpened;
  dir_ = entry.DirectoryIfOpen();
  folder_ = entry.FolderPath();
  leaf_ = entry.Leaf();
  owner_.clear();
  sidecarState_ = -1;
  status_ = B_OK;
}

void BNode::MarkSidecarAbsent() { sidecarState_ = 0; }

int BNode::FolderFd() const {
  if (!dir_ && !folder_.empty())
    dir_ = ShareDescriptor(::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return dir_ ? dir_->Get() : -1;
}

SidecarPlace BNode::Place() const {
  if (owner_.empty()) owner_ = SidecarOwnerOf(fd_.Get());
  return SidecarPlace{FolderFd(), leaf_, owner_};
}

bool BNode::SidecarMayExist() const {
  if (sidecarState_ < 0) sidecarState_ = SidecarExists(FolderFd(), leaf_) ? 1 : 0;
  return sidecarState_ == 1;
}

status_t BNode::GetSize(off_t* size) const {
  if (status_ != B_OK) return status_;
  if (size == nullptr) return B_BAD_VALUE;
  if (sizeWhenOpened_ >= 0) {
    *size = sizeWhenOpened_;
    sizeWhenOpened_ = -1;
    return B_OK;
  }
  struct stat st;
  if (::fstat(fd_.Get(), &st) != 0) return LastErrorStatus();
  *size = st.st_size;
  return B_OK;
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                         size_t length) {
  const ssize_t result = StoreAttr(name, type, offset, buffer, length);
  if (result < 0) {
    if (RunWatcher* watcher = CurrentRunWatcher())
      watcher->NewFileFailed(NewFileStep::kWrite, static_cast<status_t>(result));
  }
  return result;
}

ssize_t BNode::StoreAttr(const char* name, type_code type, off_t offset, const void* buffer,
                         size_t length) {
  if (status_ != B_OK) return status_;
  if (name == nullptr || *name == '\0' || (buffer == nullptr && length > 0)) return B_BAD_VALUE;
  if (offset != 0) return B_NOT_SUPPORTED;
  const StoredValue value(type, buffer, length);
  const XattrName xattrName(name);
  int error = TakeFault(FaultSite::kAttributeWrite);
  if (error == 0 && ::fsetxattr(fd_.Get(), xattrName.c_str(), value.data(), value.size(), 0) != 0)
    error = errno;
  if (error == 0) {
    // A value kept in the sidecar earlier would otherwise shadow nothing
    // but still be listed twice.
    if (SidecarMayExist()) RemoveSidecarAttr(Place(), name);
    return static_cast<ssize_t>(length);
  }
  if (!BelongsInSidecar(error)) return StatusFromErrno(error);
  status_t status = WriteSidecarAttr(Place(), name, value.str());
  if (status != B_OK) return status;
  sidecarState_ = 1;
  // An older, smaller value may still stand as an extended attribute, and
  // reading looks there first.
  ::fremovexattr(fd_.Get(), xattrName.c_str());
  return static_cast<ssize_t>(length);
}

status_t BNode::ReadAttrValue(const char* name, type_code* type, std::string* value) const {
  if (status_ != B_OK) return status_;
  if (name == nullptr || *name == '\0' || type == nullptr || value == nullptr) return B_BAD_VALUE;
  std::string stored;
  status_t status = ReadXattr(fd_.Get(), XattrName(name).c_str(), &stored);
  if (status == B_ENTRY_NO_ATTR || status == B_NOT_SUPPORTED || status == B_NAME_TOO_LONG ||
      status == StatusFromErrno(ERANGE)) {
    status = ReadSidecarAttr(Place(), name, &stored);
  }
  if (status == B_ENTRY_NO_ATTR) status = B_ENTRY_NOT_FOUND;
  if (status != B_OK) return status;
  status = DecodeType(stored, type);
  if (status != B_OK) return status;
  value->assign(stored, kTypeCodeSize, std::string::npos);
  return B_OK;
}

ssize_t BNode::ReadAttr(const char* name, type_code /*type*/, off_t offset, void* buffer,
                        size_t length) const {
  type_code storedType;
  std::string value;
  status_t status = ReadAttrValue(name, &storedType, &value);
  if (status != B_OK) return status;
  if (offset < 0 || (buffer == nullptr && length > 0)) return B_BAD_VALUE;
  if (static_cast<uint64>(offset) >= value.size()) return 0;
  const size_t count = std::min(length, value.size() - static_cast<size_t>(offset));
  std::memcpy(buffer, value.data() + offset, count);
  return static_cast<ssize_t>(count);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const {
  if (info == nullptr) return B_BAD_VALUE;
  std::string value;
  status_t status = ReadAttrValue(name, &info->type, &value);
  if (status != B_OK) return status;
  info->size = static_cast<off_t>(value.size());
  return B_OK;
}

status_t BNode::RemoveAttr(const char* name) {
  if (status_ != B_OK) return status_;
  if (name == nullptr || *name == '\0') return B_BAD_VALUE;
  bool removed = ::fremovexattr(fd_.Get(), XattrName(name).c_str()) == 0;
  std::string stored;
  if (ReadSidecarAttr(Place(), name, &stored) == B_OK) {
    status_t status = RemoveSidecarAttr(Place(), name);
    if (status != B_OK) return status;
    removed = true;
  }
  return removed ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t BNode::GetAttrNames(std::vector<std::string>* names) const {
  if (status_ != B_OK) return status_;
  if (names == nullptr) return B_BAD_VALUE;
  names->clear();
  std::string list;
  for (;;) {
    ssize_t size = ::flistxattr(fd_.Get(), nullptr, 0);
    if (size < 0 && errno != ENOTSUP) return LastErrorStatus();
    if (size <= 0) break;
    list.resize(static_cast<size_t>(size));
    ssize_t got = ::flistxattr(fd_.Get(), &list[0], list.size());
    if (got >= 0) {
      list.resize(static_cast<size_t>(got));
      break;
    }
    if (errno != ERANGE) return LastErrorStatus();
  }
  const size_t prefixLength = sizeof(kNamespace) - 1;
  for (size_t at = 0; at < list.size();) {
    const std::string entry(list.c_str() + at);
    at += entry.size() + 1;
    if (entry.compare(0, prefixLength, kNamespace) == 0)
      names->push_back(entry.substr(prefixLength));
  }
  std::vector<std::string> sidecar;
  status_t status = ListSidecarAttrs(Place(), &sidecar);
  if (status != B_OK) return status;
  std::sort(sidecar.begin(), sidecar.end());
  for (const std::string& name : sidecar) {
    if (std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
  }
  return B_OK;
}
