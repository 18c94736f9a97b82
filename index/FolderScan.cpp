// SPDX-License-Identifier: MIT
#include "index/FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <string_view>

#include "index/BlockWorkers.h"
#include "index/RawBytes.h"
#include "platform/FileDescriptor.h"
#include "platform/linux/SidecarLayout.h"

namespace {

constexpr unsigned kStampMask = STATX_TYPE | STATX_INO | STATX_CTIME | STATX_SIZE;
// Below this many entries one thread stamps them faster than several.
constexpr size_t kEntriesForThreads = 2048;
// The bytes of entries read from the folder at once.
constexpr size_t kListingBuffer = 64 * 1024;

timespec TimeOf(const statx_timestamp& t) { return {t.tv_sec, static_cast<long>(t.tv_nsec)}; }

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

int StatxAt(int folderFd, const char* name, struct statx* st) {
  return ::statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, kStampMask, st) == 0
             ? 0
             : errno;
}

void PackStat(const struct statx& st, std::string* out, timespec* newest) {
  AppendRaw(out, st.stx_ino);
  AppendRaw(out, st.stx_mode);
  AppendRaw(out, st.stx_ctime.tv_sec);
  AppendRaw(out, st.stx_ctime.tv_nsec);
  AppendRaw(out, st.stx_size);
  if (Later(TimeOf(st.stx_ctime), *newest)) *newest = TimeOf(st.stx_ctime);
}

// The names in an open folder, sorted; false when it cannot be listed.
bool NamesIn(int folderFd, std::vector<std::string>* names) {
  // A descriptor of its own, whose place in the listing starts afresh.
  const int copy = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = copy < 0 ? nullptr : ::fdopendir(copy);
  if (listing == nullptr) {
    if (copy >= 0) ::close(copy);
    return false;
  }
  bool complete = true;
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(listing);
    if (item == nullptr) {
      complete = errno == 0;
      break;
    }
    if (std::string_view(item->d_name) != "." && std::string_view(item->d_name) != "..")
      names->emplace_back(item->d_name);
  }
  ::closedir(listing);
  std::sort(names->begin(), names->end());
  return complete;
}

// A sidecar that could not be looked at whole: the values read with this
// stamp are never taken as current later.
void Unsure(std::string* stamp, timespec* newest) {
  stamp->push_back('?');
  *newest = {std::numeric_limits<time_t>::max(), 0};
}

// Appends the stamps of the sidecar folder `name` in the open sidecar
// root and of each entry in it; nothing when there is none.
void StampSidecar(int rootFd, const char* name, std::string* stamp, timespec* newest) {
  stamp->clear();
  if (rootFd < 0) return;
  struct statx st;
  const int error = StatxAt(rootFd, name, &st);
  if (error != 0) {
    if (error != ENOENT) Unsure(stamp, newest);
    return;
  }
  PackStat(st, stamp, newest);
  if (!S_ISDIR(st.stx_mode)) return;
  const FileDescriptor folder(
      ::openat(rootFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  std::vector<std::string> values;
  if (!folder.IsOpen() || !NamesIn(folder.Get(), &values)) return Unsure(stamp, newest);
  for (const std::string& value : values) {
    stamp->append(value).push_back('\0');
    if (StatxAt(folder.Get(), value.c_str(), &st) != 0) return Unsure(stamp, newest);
    PackStat(st, stamp, newest);
  }
}

// The stamp of the file itself, without its sidecar's: 0, the errno with
// which it could not be stamped, or -1 when it is no regular file.
int StampOwnFile(int folderFd, const char* name, ChangeStamp* stamp, timespec* newest) {
  struct statx st;
  const int error = StatxAt(folderFd, name, &st);
  if (error != 0) return error;
  if (!S_ISREG(st.stx_mode)) return -1;
  stamp->device = (static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
  stamp->inode = st.stx_ino;
  stamp->changedSeconds = st.stx_ctime.tv_sec;
  stamp->changedNanoseconds = st.stx_ctime.tv_nsec;
  stamp->size = static_cast<int64_t>(st.stx_size);
  *newest = TimeOf(st.stx_ctime);
  return 0;
}

// Fills the stamp of the file itself; false when it is no regular file.
bool StampFile(int folderFd, ScannedEntry* entry) {
  const int outcome =
      StampOwnFile(folderFd, entry->name.c_str(), &entry->stamp, &entry->newestChange);
  entry->error = outcome > 0 ? outcome : 0;
  return outcome == 0 || (outcome > 0 && outcome != ENOENT);
}

// The entries of one block the folder's listing gave, and which of them
// stay once stamped (regular files still there).
struct Block {
  std::vector<ScannedEntry> entries;
  std::vector<char> kept;
};

// The folder is listed on one thread, which hands each block of names it
// reads on to be stamped meanwhile.
class Stamping : public BlockWorkers<Block> {
 public:
  explicit Stamping(int folderFd)
      : BlockWorkers<Block>(
            [folderFd](Block& block) {
              block.kept.resize(block.entries.size());
              for (size_t i = 0; i < block.entries.size(); ++i)
                block.kept[i] = StampFile(folderFd, &block.entries[i]);
            },
            kEntriesForThreads) {}
};

// Lists the folder block by block into `stamping`; 0, or the errno with
// which it could not be listed.
int ListInto(int folderFd, Stamping* stamping) {
  // A descriptor of its own, whose place in the listing starts afresh.
  const FileDescriptor folder(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.IsOpen()) return errno;
  std::vector<char> buffer(kListingBuffer);
  for (;;) {
    const ssize_t got = ::getdents64(folder.Get(), buffer.data(), buffer.size());
    if (got < 0) return errno;
    if (got == 0) return 0;
    auto block = std::make_unique<Block>();
    for (ssize_t at = 0; at < got;) {
      const auto* item = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
      at += item->d_reclen;
      const std::string_view name(item->d_name);
      if (name == "." || name == ".." || IsStorageEntryName(name)) continue;
      block->entries.emplace_back();
      block->entries.back().name = name;
    }
    const size_t count = block->entries.size();
    stamping->Add(std::move(block), count);
  }
}

// The entries of the blocks that stay, in the order listed.
void KeptEntries(const std::vector<std::unique_ptr<Block>>& blocks,
                 std::vector<ScannedEntry>* entries) {
  for (const auto& block : blocks)
    for (size_t i = 0; i < block->entries.size(); ++i)
      if (block->kept[i]) entries->push_back(std::move(block->entries[i]));
}

}  // namespace

FileDescriptor SidecarRootOf(int folderFd) {
  return FileDescriptor(
      ::openat(folderFd, kSidecarFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

int ScanFolder(int folderFd, std::vector<ScannedEntry>* entries) {
  entries->clear();
  Stamping stamping(folderFd);
  const int listed = ListInto(folderFd, &stamping);
  // The sidecar folders are listed while the files are stamped.
  const FileDescriptor root = listed == 0 ? SidecarRootOf(folderFd) : FileDescriptor(-1);
  std::vector<std::string> sidecars;
  const bool sidecarsListed = !root.IsOpen() || NamesIn(root.Get(), &sidecars);
  const int sidecarError = sidecarsListed ? 0 : (errno != 0 ? errno : EIO);
  stamping.Finish();
  if (listed != 0) return listed;
  if (sidecarError != 0) return sidecarError;
  KeptEntries(stamping.Blocks(), entries);
  for (ScannedEntry& entry : *entries) {
    if (std::binary_search(sidecars.begin(), sidecars.end(), entry.name))
      StampSidecar(root.Get(), entry.name.c_str(), &entry.stamp.sidecar, &entry.newestChange);
  }
  return 0;
}

bool StampEntry(int folderFd, const std::string& name, ChangeStamp* stamp, timespec* newestChange) {
  ScannedEntry entry;
  entry.name = name;
  if (!StampFile(folderFd, &entry) || entry.error != 0) return false;
  const FileDescriptor root = SidecarRootOf(folderFd);
  StampSidecar(root.Get(), name.c_str(), &entry.stamp.sidecar, &entry.newestChange);
  *stamp = std::move(entry.stamp);
  *newestChange = entry.newestChange;
  return true;
}

bool StampKnownEntry(int folderFd, int sidecarRootFd, const char* name, bool hadSidecar,
                     ChangeStamp* stamp) {
  timespec newest{};
  if (StampOwnFile(folderFd, name, stamp, &newest) != 0) return false;
  if (hadSidecar)
    StampSidecar(sidecarRootFd, name, &stamp->sidecar, &newest);
  else
    stamp->sidecar.clear();
  return true;
}

bool StampFolder(int folderFd, std::string* stamp, timespec* newestChange) {
  stamp->clear();
  *newestChange = {};
  struct statx st;
  if (StatxAt(folderFd, ".", &st) != 0) return false;
  PackStat(st, stamp, newestChange);
  const int error = StatxAt(folderFd, kSidecarFolderName, &st);
  if (error == ENOENT) return true;
  if (error != 0) return false;
  PackStat(st, stamp, newestChange);
  return true;
}

timespec ReadingStart() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

bool KeepsFineChangeTimes(int folderFd) {
  struct statfs fs;
  if (::fstatfs(folderFd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

bool ChangedSafelyBefore(const timespec& changed, const timespec& readStart, bool fineTimes) {
  if (!fineTimes || changed.tv_nsec == 0) return changed.tv_sec + 2 < readStart.tv_sec;
  return Later(readStart, changed);
}
