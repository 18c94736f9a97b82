#include "SidecarStore.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "FileSystem.h"
#include "SidecarFolder.h"
#include "SidecarLayout.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Something other than a folder in a place where a sidecar folder goes.
bool IsNoFolder(status_t status) { return status == B_NOT_A_DIRECTORY || status == B_LINK_LIMIT; }

status_t OpenFileFolder(int folderFd, const std::string& leaf, Create create,
                        FileDescriptor* folder) {
  FileDescriptor sidecar;
  const status_t status = OpenFolderAt(folderFd, kSidecarFolderName, create, &sidecar);
  if (status != B_OK) return status;
  return OpenFolderAt(sidecar.Get(), leaf.c_str(), create, folder);
}

bool MarkedFor(int folderFd, const std::string& owner) {
  std::string mark;
  return ReadFileAt(folderFd, kOwnerMarkName, &mark) == B_OK && mark == owner;
}

}  // namespace

std::string SidecarOwnerOf(int nodeFd) {
  struct statx identity;
  if (CurrentFileSystem().Identify(nodeFd, STATX_INO | STATX_BTIME, &identity) != B_OK) return "";
  std::string owner = std::to_string(identity.stx_dev_major) + ":" +
                      std::to_string(identity.stx_dev_minor) + " " +
                      std::to_string(identity.stx_ino);
  if (identity.stx_mask & STATX_BTIME)
    owner += " " + std::to_string(identity.stx_btime.tv_sec) + "." +
             std::to_string(identity.stx_btime.tv_nsec);
  return owner;
}

std::string DecodeSidecarName(const std::string& fileName) {
  if (fileName.empty() || fileName[0] == '.' || IsHousekeepingName(fileName)) return "";
  std::string decoded;
  for (size_t i = 0; i < fileName.size(); ++i) {
    if (fileName[i] != '%') {
      decoded += fileName[i];
      continue;
    }
    if (i + 2 >= fileName.size()) return "";
    const int high = HexValue(fileName[i + 1]);
    const int low = HexValue(fileName[i + 2]);
    if (high < 0 || low < 0) return "";
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

const std::string& SidecarStore::Owner() {
  if (owner_.empty() && nodeFd_ >= 0) owner_ = SidecarOwnerOf(nodeFd_);
  return owner_;
}

status_t SidecarStore::OpenOwnedFolder(FileDescriptor* folder) {
  status_t status = place_.OpenFolder();
  if (status != B_OK) return status;
  status = OpenFileFolder(place_.FolderFd(), place_.leaf, Create::kNo, folder);
  if (IsNoFolder(status)) return B_ENTRY_NOT_FOUND;
  if (status != B_OK) return status;
  return MarkedFor(folder->Get(), Owner()) ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t SidecarStore::OpenFolderForWriting(FileDescriptor* folder) {
  if (Owner().empty()) return B_NO_INIT;
  status_t status = place_.OpenFolder();
  if (status != B_OK) return status;
  status = OpenFileFolder(place_.FolderFd(), place_.leaf, Create::kYes, folder);
  if (status != B_OK) return status;
  if (MarkedFor(folder->Get(), Owner())) return B_OK;
  // What another file left here must not become this one's: the folder is
  // marked for this file only once nothing of the other's is left.
  status = EmptyFolder(folder->Get());
  if (status != B_OK) return status;
  return ReplaceFileAt(folder->Get(), kOwnerMarkName, Owner().data(), Owner().size());
}

status_t SidecarStore::Write(const char* name, const char* stored, size_t size) {
  FileDescriptor folder;
  status_t status = OpenFolderForWriting(&folder);
  if (status != B_OK) return status;
  mayHold_ = true;
  return ReplaceFileAt(folder.Get(), SidecarFileName(name), stored, size);
}

status_t SidecarStore::Read(const char* name, std::string* stored) {
  FileDescriptor folder;
  const status_t status = OpenOwnedFolder(&folder);
  if (status != B_OK) return status;
  return ReadFileAt(folder.Get(), SidecarFileName(name), stored);
}

status_t SidecarStore::Remove(const char* name) {
  FileDescriptor folder;
  const status_t status = OpenOwnedFolder(&folder);
  if (status != B_OK) return status;
  return CurrentFileSystem().Remove(folder.Get(), SidecarFileName(name).c_str(), 0);
}

status_t SidecarStore::List(std::vector<std::string>* names) {
  FileDescriptor folder;
  status_t status = OpenOwnedFolder(&folder);
  if (status == B_ENTRY_NOT_FOUND) return B_OK;
  if (status != B_OK) return status;
  std::vector<std::string> files;
  status = CurrentFileSystem().ListFolder(folder.Get(), &files);
  if (status != B_OK) return status;
  std::vector<std::string> found;
  for (const std::string& file : files) {
    std::string name = DecodeSidecarName(file);
    if (!name.empty()) found.push_back(std::move(name));
  }
  std::sort(found.begin(), found.end());
  names->insert(names->end(), found.begin(), found.end());
  return B_OK;
}

status_t SidecarStore::Forget() {
  status_t status = place_.OpenFolder();
  if (status != B_OK) return status;
  FileSystem& fileSystem = CurrentFileSystem();
  FileDescriptor sidecar;
  status = OpenFolderAt(place_.FolderFd(), kSidecarFolderName, Create::kNo, &sidecar);
  // A link or a file in the sidecar folder's place holds nothing of ours:
  // there is nothing to clear, and it is never followed.
  if (status == B_ENTRY_NOT_FOUND || IsNoFolder(status)) {
    mayHold_ = false;
    return B_OK;
  }
  if (status != B_OK) return status;
  const char* leaf = place_.leaf.c_str();
  FileDescriptor folder;
  status = OpenFolderAt(sidecar.Get(), leaf, Create::kNo, &folder);
  if (status == B_ENTRY_NOT_FOUND) {
    mayHold_ = false;
    return B_OK;
  }
  // Something other than a folder stands in the place: it is removed
  // itself, never followed.
  if (IsNoFolder(status)) status = fileSystem.Remove(sidecar.Get(), leaf, 0);
  if (status == B_OK && folder.IsOpen()) status = EmptyFolder(folder.Get());
  if (status == B_OK && folder.IsOpen()) {
    status = fileSystem.Remove(sidecar.Get(), leaf, AT_REMOVEDIR);
    if (status == B_ENTRY_NOT_FOUND) status = B_OK;
  }
  if (status == B_OK) mayHold_ = false;
  return status;
}

bool SidecarStore::MayHold() {
  if (!mayHold_) {
    struct stat st;
    mayHold_ = place_.OpenFolder() == B_OK &&
               CurrentFileSystem().StatAt(place_.FolderFd(), SidecarFolderOf(place_.leaf).c_str(),
                                          false, &st) == B_OK;
  }
  return *mayHold_;
}
