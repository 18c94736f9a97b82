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
#include <system_error>
#include <thread>

#include "platform/FileDescriptor.h"
#include "platform/linux/SidecarLayout.h"

namespace {

constexpr unsigned kStampMask = STATX_TYPE | STATX_INO | STATX_CTIME | STATX_SIZE;
// Below this many entries one thread stamps them faster than several.
constexpr size_t kEntriesForThreads = 2048;
constexpr unsigned kMostThreads = 8;

timespec TimeOf(const statx_timestamp& t) { return {t.tv_sec, static_cast<long>(t.tv_nsec)}; }

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

int StatxAt(int folderFd, const char* name, struct statx* st) {
  return ::statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, kStampMask, st) == 0
             ? 0
             : errno;
}

template <typename T>
void Pack(std::string* out, const T& value) {
  out->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void PackStat(const struct statx& st, std::string* out, timespec* newest) {
  Pack(out, st.stx_ino);
  Pack(out, st.stx_mode);
  Pack(out, st.stx_ctime.tv_sec);
  Pack(out, st.stx_ctime.tv_nsec);
  Pack(out, st.stx_size);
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
void StampSidecar(int rootFd, const std::string& name, std::string* stamp, timespec* newest) {
  stamp->clear();
  if (rootFd < 0) return;
  struct statx st;
  const int error = StatxAt(rootFd, name.c_str(), &st);
  if (error != 0) {
    if (error != ENOENT) Unsure(stamp, newest);
    return;
  }
  PackStat(st, stamp, newest);
  if (!S_ISDIR(st.stx_mode)) return;
  const FileDescriptor folder(
      ::openat(rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  std::vector<std::string> values;
  if (!folder.IsOpen() || !NamesIn(folder.Get(), &values)) return Unsure(stamp, newest);
  for (const std::string& value : values) {
    stamp->append(value).push_back('\0');
    if (StatxAt(folder.Get(), value.c_str(), &st) != 0) return Unsure(stamp, newest);
    PackStat(st, stamp, newest);
  }
}

FileDescriptor OpenSidecarRoot(int folderFd) {
  return FileDescriptor(
      ::openat(folderFd, kSidecarFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Fills the stamp of the file itself; false when it is no regular file.
bool StampFile(int folderFd, ScannedEntry* entry) {
  struct statx st;
  entry->error = StatxAt(folderFd, entry->name.c_str(), &st);
  if (entry->error != 0) return entry->error != ENOENT;
  if (!S_ISREG(st.stx_mode)) return false;
  ChangeStamp& stamp = entry->stamp;
  stamp.device = (static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
  stamp.inode = st.stx_ino;
  stamp.changedSeconds = st.stx_ctime.tv_sec;
  stamp.changedNanoseconds = st.stx_ctime.tv_nsec;
  stamp.size = static_cast<int64_t>(st.stx_size);
  entry->newestChange = TimeOf(st.stx_ctime);
  return true;
}

// Stamps entries [begin, end), clearing the names of those to leave out.
void StampRange(int folderFd, std::vector<ScannedEntry>* entries, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i)
    if (!StampFile(folderFd, &(*entries)[i])) (*entries)[i].name.clear();
}

// statx waits on the file system for each entry in turn; a large folder is
// stamped by a few threads at once.
void StampAll(int folderFd, std::vector<ScannedEntry>* entries) {
  const size_t count = entries->size();
  const unsigned threads = count < kEntriesForThreads
                               ? 1
                               : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  std::vector<std::thread> helpers;
  const size_t share = (count + threads - 1) / threads;
  unsigned started = 1;
  try {
    for (; started < threads; ++started)
      helpers.emplace_back(StampRange, folderFd, entries, std::min(count, started * share),
                           std::min(count, (started + 1) * share));
  } catch (const std::system_error&) {
    // No more threads to be had: this one stamps the rest too.
  }
  StampRange(folderFd, entries, 0, std::min(count, share));
  StampRange(folderFd, entries, std::min(count, started * share), count);
  for (std::thread& helper : helpers) helper.join();
  entries->erase(std::remove_if(entries->begin(), entries->end(),
                                [](const ScannedEntry& e) { return e.name.empty(); }),
                 entries->end());
}

}  // namespace

int ScanFolder(int folderFd, std::vector<ScannedEntry>* entries) {
  entries->clear();
  std::vector<std::string> names;
  if (!NamesIn(folderFd, &names)) return errno != 0 ? errno : EIO;
  for (std::string& name : names) {
    if (IsStorageEntryName(name)) continue;
    entries->emplace_back();
    entries->back().name = std::move(name);
  }
  StampAll(folderFd, entries);
  const FileDescriptor root = OpenSidecarRoot(folderFd);
  std::vector<std::string> sidecars;
  if (root.IsOpen() && !NamesIn(root.Get(), &sidecars)) return errno != 0 ? errno : EIO;
  for (ScannedEntry& entry : *entries) {
    if (std::binary_search(sidecars.begin(), sidecars.end(), entry.name))
      StampSidecar(root.Get(), entry.name, &entry.stamp.sidecar, &entry.newestChange);
  }
  return 0;
}

bool StampEntry(int folderFd, const std::string& name, ChangeStamp* stamp, timespec* newestChange) {
  ScannedEntry entry;
  entry.name = name;
  if (!StampFile(folderFd, &entry) || entry.error != 0) return false;
  const FileDescriptor root = OpenSidecarRoot(folderFd);
  StampSidecar(root.Get(), name, &entry.stamp.sidecar, &entry.newestChange);
  *stamp = std::move(entry.stamp);
  *newestChange = entry.newestChange;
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
