// SPDX-License-Identifier: MIT
#include "index/KnownMessages.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/RealPath.h"
#include "index/IndexLocation.h"
#include "index/IndexedFolder.h"
#include "index/MessageContents.h"
#include "index/MessageIndex.h"
#include "platform/Directory.h"
#include "platform/FileDescriptor.h"
#include "platform/linux/SidecarLayout.h"

namespace {

// Leaves `*resolved` untouched when the path cannot be resolved, so it holds a value only after
// true.
bool ResolvedPath(const std::string& path, std::string* resolved) {
  const std::optional<std::string> real = RealPath(path);
  if (real) *resolved = *real;
  return real.has_value();
}

// Whether the file is, or may be, a message, as the index counts one.
bool MayBeMail(const BDirectory& folder, const char* name, MessageFile* file) {
  // Only this attribute is read, and a file without it is no problem here. kRead does not prove
  // that the file opened: a failed open is noted in `file->problems` and gives kRead too, so
  // Summarize decides on what was read.
  const std::vector<std::string> type = {"BEOS:TYPE"};
  if (ReadSomeAttributes(folder, name, type, file) != ReadResult::kRead) return false;
  return Summarize(*file).mayBeMail;
}

}  // namespace

// Defined here, where MessageIndex is a complete type: the header only declares it, and `index_`
// needs the whole type to delete it.
KnownMessages::~KnownMessages() = default;

std::unique_ptr<KnownMessages> KnownMessages::Open(const std::string& inbox,
                                                   const std::string& indexFolder,
                                                   std::string* remark, std::string* error) {
  remark->clear();
  error->clear();
  std::unique_ptr<KnownMessages> known(new KnownMessages());
  struct stat st;
  // Only a missing folder counts as empty: with no index and nothing in `added_`, Holds then
  // answers no to every hash until Add is called. Other stat failures go on to the readings below.
  if (::stat(inbox.c_str(), &st) != 0 && errno == ENOENT) return known;
  // A failed try leaves nothing behind, since `added_` and `index_` are filled only once the
  // listing succeeded; the full reading starts from an empty set.
  if (!indexFolder.empty() && known->ReadThroughIndex(inbox, indexFolder, remark)) return known;
  if (indexFolder.empty()) *remark = "no folder for the index";
  if (!known->ReadEveryFile(inbox, error)) return nullptr;
  return known;
}

bool KnownMessages::ReadThroughIndex(const std::string& inbox, const std::string& indexFolder,
                                     std::string* remark) {
  const FileDescriptor fd(::open(inbox.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string key;
  // The resolved path is the key, so an inbox reached through a symbolic link shares the index
  // file of its real path.
  if (!fd.IsOpen() || !ResolvedPath(inbox, &key)) return false;
  if (const Done folder = PrepareIndexFolder(indexFolder); !folder.Ok())
    return (*remark = folder.Why(), false);
  const std::string file = IndexFileOf(indexFolder, key);
  std::string remade;
  std::unique_ptr<MessageIndex> index = MessageIndex::Open(file, key, &remade, remark);
  if (index == nullptr) return false;
  // PlatformPathOf turns "/boot/in" into "/./boot/in", the same folder to the kernel, and leaves
  // "/bootleg" alone.
  const BDirectory directory(PlatformPathOf(inbox).c_str());
  if (directory.InitCheck() != B_OK) return false;
  MessageFile buffer;
  std::vector<std::string> readDirectly;
  // The listing is run only to bring the index up to date: the filter refuses every row and
  // nothing is taken, so there is nothing to forget either.
  const IndexedFolder indexed{index.get(),
                              &directory,
                              fd.Get(),
                              KeepsFineChangeTimes(fd.Get()),
                              [](MessageIndex&) { return true; },
                              [](const MessageSummary&, int64_t) { return false; },
                              [] {
                                // Empty, not null: null would mean that any row may match. Static,
                                // because the pointer is used after the lambda returns.
                                static const std::vector<int64_t> kNone;
                                return &kNone;
                              },
                              [](std::string_view, off_t, const MessageSummary&, int64_t) {},
                              [] {},
                              [](const std::vector<std::string>&) {},
                              true};
  if (ListThroughIndex(indexed, &readDirectly) != IndexedListing::kListed)
    return (*remark = index->Error(), false);
  // What the index could not keep is hashed here, as it is now.
  for (const std::string& name : readDirectly) {
    MessageContents contents;
    // The same test that decides whether the index reads a file's contents, so both ways count the
    // same files as messages.
    if (MayBeMail(directory, name.c_str(), &buffer) &&
        ReadMessageContents(fd.Get(), name.c_str(), ContentsRead::kHashOnly, &contents))
      added_.insert(contents.textHash);
  }
  index_ = std::move(index);
  return true;
}

bool KnownMessages::ReadEveryFile(const std::string& inbox, std::string* error) {
  const FileDescriptor fd(::open(inbox.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const BDirectory directory(PlatformPathOf(inbox).c_str());
  DIR* listing = fd.IsOpen() ? ::opendir(inbox.c_str()) : nullptr;
  if (listing == nullptr || directory.InitCheck() != B_OK) {
    *error = std::strerror(errno != 0 ? errno : EIO);
    if (listing != nullptr) ::closedir(listing);
    return false;
  }
  MessageFile buffer;
  for (;;) {
    // readdir returns null both at the end and on failure; only errno tells them apart, and the
    // calls in the loop body may have set it.
    errno = 0;
    const dirent* item = ::readdir(listing);
    if (item == nullptr) break;
    if (IsStorageEntryName(item->d_name) || !MayBeMail(directory, item->d_name, &buffer)) continue;
    MessageContents contents;
    if (ReadMessageContents(fd.Get(), item->d_name, ContentsRead::kHashOnly, &contents))
      added_.insert(contents.textHash);
  }
  // Saved before closedir, which may change errno.
  const int failed = errno;
  ::closedir(listing);
  if (failed != 0) *error = std::strerror(failed);
  return failed == 0;
}

bool KnownMessages::Holds(std::string_view hash, bool* held) const {
  *held = added_.find(hash) != added_.end();
  // Without an index `added_` holds every known hash, so a miss there is final. With one, it holds
  // just the files the index could not keep and those Added since, so the index is asked next.
  if (*held || index_ == nullptr) return true;
  return index_->HoldsTextHash(hash, held);
}
