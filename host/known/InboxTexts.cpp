// SPDX-License-Identifier: MIT
#include "host/known/InboxTexts.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "host/known/TextDigest.h"
#include "platform/linux/NodeOpen.h"

namespace {

struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// A name the storage keeps for itself (the attributes' sidecar folder, a
// file still being made), or no message's.
bool IsMessageName(const char* name) { return name[0] != '.'; }

}  // namespace

Made<std::unique_ptr<InboxTexts>> InboxTexts::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Done::Not("cannot read the inbox " + path + ": " + std::strerror(errno));
  return std::unique_ptr<InboxTexts>(new InboxTexts(FileDescriptor(fd)));
}

void InboxTexts::List() {
  listed_ = true;
  // The listing goes through its own descriptor: closedir closes it.
  const int listFd = ::openat(folder_.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  std::unique_ptr<DIR, DirClose> dir(::fdopendir(listFd));
  if (!dir) {
    ::close(listFd);
    return;
  }
  while (const struct dirent* entry = ::readdir(dir.get())) {
    if (!IsMessageName(entry->d_name)) continue;
    struct stat st;
    if (::fstatat(folder_.Get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_size > kLargestMessageText) continue;
    unread_[st.st_size].push_back(entry->d_name);
  }
}

void InboxTexts::ReadFilesOfSize(int64_t bytes) {
  const auto found = unread_.find(bytes);
  if (found == unread_.end()) return;
  for (const std::string& name : found->second) {
    FileDescriptor file;
    // Regular files only, never through a link, and never a pipe or a
    // device that would block.
    if (OpenExistingNode(folder_.Get(), name, O_RDONLY, NodeKinds::kRegularOnly, Links::kRefuse,
                         &file) != B_OK)
      continue;
    ++filesRead_;
    Made<TextDigest> digest = DigestOfFile(file.Get());
    if (digest.Ok()) known_.insert(digest.Value().sha256);
  }
  unread_.erase(found);
}

bool InboxTexts::Has(const TextDigest& text) {
  if (!listed_) List();
  if (known_.count(text.sha256) != 0) return true;
  ReadFilesOfSize(text.bytes);
  return known_.count(text.sha256) != 0;
}

void InboxTexts::Add(const TextDigest& text) { known_.insert(text.sha256); }
