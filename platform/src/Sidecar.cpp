/*
 * Keeps attributes as small files in one folder per file, reached step by step from the descriptor
 * of the folder that holds the file. A write opens or makes that folder, compares its owner mark
 * with the identity in SidecarPlace, and then replaces a single file. Reading, listing and
 * removing one attribute use the folder only when the mark matches. SidecarExists and
 * RemoveSidecar go by the name alone and do not look at the mark. Attribute names are encoded on
 * their way to the disk and decoded when listed.
 */
#include "Sidecar.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FaultSeam.h"
#include "FileDescriptor.h"
#include "SidecarFiles.h"

namespace {

const char kSidecarFolder[] = ".attributes";

// Takes both letter cases, though EncodeSidecarName writes capitals; -1 tells the decoder that the
// escape is malformed.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// `create` applies to both levels, so kYes also makes the shared sidecar folder on first use. The
// descriptor of that level closes on return; the one in `folder` does not depend on it.
status_t OpenFileFolder(int folderFd, const std::string& leaf, Create create,
                        FileDescriptor* folder) {
  FileDescriptor sidecar;
  status_t status = OpenFolderAt(folderFd, kSidecarFolder, create, &sidecar);
  if (status != B_OK) return status;
  return OpenFolderAt(sidecar.Get(), leaf.c_str(), create, folder);
}

// Opens the file's sidecar folder when it belongs to the file: a folder
// that is missing, not a folder, or marked for another file counts as
// absent (B_ENTRY_NOT_FOUND).
status_t OpenOwnedFolder(const SidecarPlace& place, FileDescriptor* folder) {
  status_t status = OpenFileFolder(place.folderFd, place.leaf, Create::kNo, folder);
  if (status == B_NOT_A_DIRECTORY || status == B_LINK_LIMIT) return B_ENTRY_NOT_FOUND;
  if (status != B_OK) return status;
  std::string mark;
  // A mark that is missing or cannot be read counts like a wrong one: values are believed only
  // under a matching mark.
  if (ReadFileAt(folder->Get(), kOwnerMarkName, &mark) != B_OK || mark != place.owner)
    return B_ENTRY_NOT_FOUND;
  return B_OK;
}

// Opens the file's sidecar folder for writing, creating and marking it; a
// folder marked for another file is emptied and marked anew.
status_t OpenFolderForWriting(const SidecarPlace& place, FileDescriptor* folder) {
  status_t status = OpenFileFolder(place.folderFd, place.leaf, Create::kYes, folder);
  if (status != B_OK) return status;
  std::string mark;
  // A matching mark ends the work here and keeps the other attributes. A folder just made has no
  // mark yet and goes on below, with nothing in it to empty.
  if (ReadFileAt(folder->Get(), kOwnerMarkName, &mark) == B_OK && mark == place.owner) return B_OK;
  EmptyFolder(folder->Get());
  // The mark comes after the emptying: written first, it would put another file's values under
  // this owner if the program stopped in between.
  return ReplaceFileAt(folder->Get(), kOwnerMarkName, place.owner);
}

}  // namespace

// Device 8:1, inode 42 and a birth time of 100 seconds and 5 nanoseconds give "8:1 42 100.5". The
// nanoseconds are not padded, so the text serves for comparing, not as a decimal number. A failed
// statx gives "", which WriteSidecarAttr refuses.
std::string SidecarOwnerOf(int nodeFd) {
  struct statx identity;
  if (::statx(nodeFd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &identity) != 0) return "";
  std::string owner = std::to_string(identity.stx_dev_major) + ":" +
                      std::to_string(identity.stx_dev_minor) + " " +
                      std::to_string(identity.stx_ino);
  // Not every file system records a birth time; without it the identity is device and inode alone.
  if (identity.stx_mask & STATX_BTIME)
    owner += " " + std::to_string(identity.stx_btime.tv_sec) + "." +
             std::to_string(identity.stx_btime.tv_nsec);
  return owner;
}

// For example, ".a/b%" becomes "%2Ea%2Fb%25". A dot further on stays as it is. The name must not
// be null.
std::string EncodeSidecarName(const char* attributeName) {
  std::string encoded;
  for (const char* c = attributeName; *c != '\0'; ++c) {
    if (*c == '/')
      encoded += "%2F";
    else if (*c == '%')
      encoded += "%25";
    else if (*c == '.' && c == attributeName)
      encoded += "%2E";
    else
      encoded += *c;
  }
  return encoded;
}

std::string DecodeSidecarName(const std::string& fileName) {
  // Drops "." and ".." from a folder listing too, as no encoded name starts with a dot.
  if (fileName.empty() || fileName[0] == '.' || IsHousekeepingName(fileName)) return "";
  std::string decoded;
  for (size_t i = 0; i < fileName.size(); ++i) {
    if (fileName[i] != '%') {
      decoded += fileName[i];
      continue;
    }
    // Both digits must lie within the name: "a%2" has its escape at 1 and size 3, so it is
    // rejected, while "a%2F" passes and gives 2 * 16 + 15 = 47, a slash.
    if (i + 2 >= fileName.size()) return "";
    int high = HexValue(fileName[i + 1]);
    int low = HexValue(fileName[i + 2]);
    if (high < 0 || low < 0) return "";
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

status_t WriteSidecarAttr(const SidecarPlace& place, const char* name, const std::string& value) {
  // A nonzero fault is taken as an errno value and ends the write before anything on disk is
  // touched.
  if (int fault = TakeFault(FaultSite::kSidecarWrite)) return StatusFromErrno(fault);
  if (place.owner.empty()) return B_NO_INIT;
  FileDescriptor folder;
  status_t status = OpenFolderForWriting(place, &folder);
  if (status != B_OK) return status;
  return ReplaceFileAt(folder.Get(), EncodeSidecarName(name), value);
}

status_t ReadSidecarAttr(const SidecarPlace& place, const char* name, std::string* value) {
  FileDescriptor folder;
  status_t status = OpenOwnedFolder(place, &folder);
  if (status != B_OK) return status;
  return ReadFileAt(folder.Get(), EncodeSidecarName(name), value);
}

status_t RemoveSidecarAttr(const SidecarPlace& place, const char* name) {
  FileDescriptor folder;
  if (OpenOwnedFolder(place, &folder) != B_OK) return B_OK;
  if (::unlinkat(folder.Get(), EncodeSidecarName(name).c_str(), 0) != 0 && errno != ENOENT)
    return LastErrorStatus();
  return B_OK;
}

status_t ListSidecarAttrs(const SidecarPlace& place, std::vector<std::string>* names) {
  FileDescriptor folder;
  status_t status = OpenOwnedFolder(place, &folder);
  // No folder of this file's own means no attributes, which is no error; `names` keeps what it
  // already held.
  if (status == B_ENTRY_NOT_FOUND) return B_OK;
  if (status != B_OK) return status;
  DIR* listing = ::fdopendir(folder.Release());
  if (listing == nullptr) return LastErrorStatus();
  while (struct dirent* item = ::readdir(listing)) {
    // Housekeeping files and names that do not decode come back empty and are left out.
    std::string name = DecodeSidecarName(item->d_name);
    if (!name.empty()) names->push_back(name);
  }
  ::closedir(listing);
  return B_OK;
}

bool SidecarExists(int folderFd, const std::string& leaf) {
  const std::string path = std::string(kSidecarFolder) + "/" + leaf;
  struct stat st;
  return ::fstatat(folderFd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

status_t RemoveSidecar(int folderFd, const std::string& leaf) {
  FileDescriptor sidecar;
  status_t status = OpenFolderAt(folderFd, kSidecarFolder, Create::kNo, &sidecar);
  // A link or a file in the sidecar folder's place holds nothing of ours:
  // there is nothing to clear, and it is never followed.
  if (status == B_ENTRY_NOT_FOUND || status == B_LINK_LIMIT || status == B_NOT_A_DIRECTORY)
    return B_OK;
  if (status != B_OK) return status;
  FileDescriptor folder;
  status = OpenFolderAt(sidecar.Get(), leaf.c_str(), Create::kNo, &folder);
  if (status == B_ENTRY_NOT_FOUND) return B_OK;
  if (status == B_LINK_LIMIT || status == B_NOT_A_DIRECTORY) {
    // Something other than a folder stands in the place: it is removed
    // itself, never followed.
    return ::unlinkat(sidecar.Get(), leaf.c_str(), 0) == 0 ? B_OK : LastErrorStatus();
  }
  if (status != B_OK) return status;
  EmptyFolder(folder.Get());
  // A folder can be removed only when empty, so anything EmptyFolder left behind shows up as a
  // failure here. One already gone counts as removed. The shared sidecar folder itself stays.
  if (::unlinkat(sidecar.Get(), leaf.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
    return LastErrorStatus();
  return B_OK;
}
