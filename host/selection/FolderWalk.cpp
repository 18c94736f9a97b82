// SPDX-License-Identifier: MIT
#include "host/selection/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/SupportDefs.h"

namespace {

enum class Kind { kFile, kFolder, kOther };

Kind KindOf(DIR* listing, const struct dirent* item) {
  switch (item->d_type) {
    case DT_REG:
      return Kind::kFile;
    case DT_DIR:
      return Kind::kFolder;
    case DT_UNKNOWN:
      break;
    default:
      return Kind::kOther;
  }
  // Some file systems do not tell the kind in the listing.
  struct stat st;
  if (::fstatat(::dirfd(listing), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::kOther;
  return S_ISREG(st.st_mode) ? Kind::kFile : S_ISDIR(st.st_mode) ? Kind::kFolder : Kind::kOther;
}

// A maildir delivers into tmp/ and moves a message to new/ once it is
// whole: what is in tmp/ may be half-written.
void LeaveOutMaildirTmp(std::vector<std::string>* names) {
  auto has = [names](const char* name) {
    return std::find(names->begin(), names->end(), name) != names->end();
  };
  if (has("cur/") && has("new/"))
    names->erase(std::remove(names->begin(), names->end(), "tmp/"), names->end());
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

FolderWalk::FolderWalk(const std::string& root) { Enter(WithoutTrailingSlashes(root)); }

Streamed<FolderWalk::Found> FolderWalk::Next() {
  for (;;) {
    if (!unread_.empty()) {
      Found folder{std::move(unreadPath_), std::move(unread_)};
      unread_.clear();
      return folder;
    }
    if (stack_.empty()) return Streamed<Found>::End();
    Listing& top = stack_.back();
    if (top.next == top.names.size()) {
      stack_.pop_back();
      continue;
    }
    const std::string& name = top.names[top.next++];
    std::string full = top.path + (top.path == "/" ? "" : "/") + name;
    if (full.back() != '/') return Found{std::move(full), ""};
    full.pop_back();
    Enter(full);  // may grow the stack: `top` is not used after this
  }
}

void FolderWalk::Enter(const std::string& path) {
  DIR* listing = ::opendir(path.c_str());
  if (listing == nullptr) {
    unreadPath_ = path;
    unread_ = std::string("folder not read: ") + StatusText(LastErrorStatus());
    return;
  }
  Listing entry;
  entry.path = path;
  for (;;) {
    errno = 0;
    const struct dirent* item = ::readdir(listing);
    if (item == nullptr) break;
    if (item->d_name[0] == '.') continue;
    const Kind kind = KindOf(listing, item);
    if (kind == Kind::kFile) entry.names.emplace_back(item->d_name);
    if (kind == Kind::kFolder) entry.names.push_back(std::string(item->d_name) + "/");
  }
  // readdir ends with errno left as it was unless the listing failed.
  if (errno != 0) {
    unreadPath_ = path;
    unread_ = std::string("folder not read to its end: ") + StatusText(LastErrorStatus());
  }
  ::closedir(listing);
  LeaveOutMaildirTmp(&entry.names);
  std::sort(entry.names.begin(), entry.names.end());
  stack_.push_back(std::move(entry));
}
