// SPDX-License-Identifier: MIT
// A FUSE file system for the power-cut tests: it passes every call on to
// a backing folder and writes, one line each, the calls that change what a
// power cut could keep or lose, in the order they came: entries made,
// linked, renamed and removed; contents and extended attributes changed;
// files and folders flushed. power_cut_test.py replays the log to compute
// what the disk would hold after a cut at any moment.
//
//   power-cut-fs BACKING MOUNTPOINT LOG [FUSE OPTIONS]
//
// Log lines, fields split by tabs: "root INO", "create INO PATH",
// "mkdir INO PATH", "link INO PATH", "rename FROM TO", "unlink PATH",
// "rmdir PATH", "write INO", "xattr INO", "fsync INO", "fsyncdir INO".
// Paths are relative to the mount point, with a leading "/". With
// POWER_CUT_FS_FAILING_FLUSHES=1 in its environment every flush of a file
// fails (EIO), as a failing disk's would.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string gBacking;
FILE* gLog = nullptr;
bool gFailingFlushes = false;

std::string Real(const char* path) { return gBacking + path; }

int Failed() { return -errno; }

ino_t InodeOf(const std::string& real) {
  struct stat st;
  return ::lstat(real.c_str(), &st) == 0 ? st.st_ino : 0;
}

ino_t InodeOfFd(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

// Each line reaches the log file before the call returns: a crash of the
// file system loses no line of what it did.
void Log(const char* op, const std::string& a, const std::string& b = "") {
  fprintf(gLog, "%s\t%s%s%s\n", op, a.c_str(), b.empty() ? "" : "\t", b.c_str());
  fflush(gLog);
}

void LogInode(const char* op, ino_t inode, const char* path = nullptr) {
  Log(op, std::to_string(inode), path != nullptr ? path : "");
}

void* Init(struct fuse_conn_info*, struct fuse_config* config) {
  config->use_ino = 1;
  config->hard_remove = 1;  // no .fuse_hidden files in the folders
  config->entry_timeout = 0;
  config->attr_timeout = 0;
  config->negative_timeout = 0;
  LogInode("root", InodeOf(gBacking));
  return nullptr;
}

int GetAttr(const char* path, struct stat* st, struct fuse_file_info* fi) {
  const int result =
      fi != nullptr ? ::fstat(static_cast<int>(fi->fh), st) : ::lstat(Real(path).c_str(), st);
  return result == 0 ? 0 : Failed();
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, struct fuse_file_info*,
            enum fuse_readdir_flags) {
  DIR* listing = ::opendir(Real(path).c_str());
  if (listing == nullptr) return Failed();
  while (const struct dirent* entry = ::readdir(listing)) {
    struct stat st = {};
    st.st_ino = entry->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0))) break;
  }
  ::closedir(listing);
  return 0;
}

int OpenDir(const char* path, struct fuse_file_info* fi) {
  const int fd = ::open(Real(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return Failed();
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}

int ReleaseDir(const char*, struct fuse_file_info* fi) {
  ::close(static_cast<int>(fi->fh));
  return 0;
}

int FsyncDir(const char*, int, struct fuse_file_info* fi) {
  const int fd = static_cast<int>(fi->fh);
  LogInode("fsyncdir", InodeOfFd(fd));
  return ::fsync(fd) == 0 ? 0 : Failed();
}

int MakeDir(const char* path, mode_t mode) {
  if (::mkdir(Real(path).c_str(), mode) != 0) return Failed();
  LogInode("mkdir", InodeOf(Real(path)), path);
  return 0;
}

int Unlink(const char* path) {
  if (::unlink(Real(path).c_str()) != 0) return Failed();
  Log("unlink", path);
  return 0;
}

int RemoveDir(const char* path) {
  if (::rmdir(Real(path).c_str()) != 0) return Failed();
  Log("rmdir", path);
  return 0;
}

int Rename(const char* from, const char* to, unsigned int flags) {
  if (::renameat2(AT_FDCWD, Real(from).c_str(), AT_FDCWD, Real(to).c_str(), flags) != 0)
    return Failed();
  Log("rename", from, to);
  return 0;
}

int Link(const char* from, const char* to) {
  if (::link(Real(from).c_str(), Real(to).c_str()) != 0) return Failed();
  LogInode("link", InodeOf(Real(to)), to);
  return 0;
}

int Chmod(const char* path, mode_t mode, struct fuse_file_info*) {
  return ::chmod(Real(path).c_str(), mode) == 0 ? 0 : Failed();
}

int Truncate(const char* path, off_t size, struct fuse_file_info* fi) {
  const int result = fi != nullptr ? ::ftruncate(static_cast<int>(fi->fh), size)
                                   : ::truncate(Real(path).c_str(), size);
  if (result != 0) return Failed();
  LogInode("write", fi != nullptr ? InodeOfFd(static_cast<int>(fi->fh)) : InodeOf(Real(path)));
  return 0;
}

int Utimens(const char* path, const struct timespec times[2], struct fuse_file_info*) {
  return ::utimensat(AT_FDCWD, Real(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : Failed();
}

int Open(const char* path, struct fuse_file_info* fi) {
  const int fd = ::open(Real(path).c_str(), fi->flags & ~O_NOFOLLOW);
  if (fd < 0) return Failed();
  fi->fh = static_cast<uint64_t>(fd);
  if (fi->flags & O_TRUNC) LogInode("write", InodeOfFd(fd));
  return 0;
}

int Create(const char* path, mode_t mode, struct fuse_file_info* fi) {
  const int fd = ::open(Real(path).c_str(), fi->flags | O_CREAT, mode);
  if (fd < 0) return Failed();
  fi->fh = static_cast<uint64_t>(fd);
  LogInode("create", InodeOfFd(fd), path);
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
  const ssize_t got = ::pread(static_cast<int>(fi->fh), buffer, size, offset);
  return got < 0 ? Failed() : static_cast<int>(got);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
  const int fd = static_cast<int>(fi->fh);
  const ssize_t put = ::pwrite(fd, buffer, size, offset);
  if (put < 0) return Failed();
  LogInode("write", InodeOfFd(fd));
  return static_cast<int>(put);
}

int Release(const char*, struct fuse_file_info* fi) {
  ::close(static_cast<int>(fi->fh));
  return 0;
}

int Fsync(const char*, int, struct fuse_file_info* fi) {
  const int fd = static_cast<int>(fi->fh);
  if (gFailingFlushes) return -EIO;
  LogInode("fsync", InodeOfFd(fd));
  return ::fsync(fd) == 0 ? 0 : Failed();
}

int SetXattr(const char* path, const char* name, const char* value, size_t size, int flags) {
  if (::lsetxattr(Real(path).c_str(), name, value, size, flags) != 0) return Failed();
  LogInode("xattr", InodeOf(Real(path)));
  return 0;
}

int GetXattr(const char* path, const char* name, char* value, size_t size) {
  const ssize_t got = ::lgetxattr(Real(path).c_str(), name, value, size);
  return got < 0 ? Failed() : static_cast<int>(got);
}

int ListXattr(const char* path, char* list, size_t size) {
  const ssize_t got = ::llistxattr(Real(path).c_str(), list, size);
  return got < 0 ? Failed() : static_cast<int>(got);
}

int RemoveXattr(const char* path, const char* name) {
  if (::lremovexattr(Real(path).c_str(), name) != 0) return Failed();
  LogInode("xattr", InodeOf(Real(path)));
  return 0;
}

int StatFs(const char* path, struct statvfs* st) {
  return ::statvfs(Real(path).c_str(), st) == 0 ? 0 : Failed();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s BACKING MOUNTPOINT LOG [FUSE OPTIONS]\n", argv[0]);
    return 2;
  }
  char* backing = ::realpath(argv[1], nullptr);
  if (backing == nullptr) {
    perror(argv[1]);
    return 1;
  }
  gBacking = backing;
  ::free(backing);
  const char* failing = ::getenv("POWER_CUT_FS_FAILING_FLUSHES");
  gFailingFlushes = failing != nullptr && std::strcmp(failing, "1") == 0;
  gLog = ::fopen(argv[3], "w");
  if (gLog == nullptr) {
    perror(argv[3]);
    return 1;
  }
  struct fuse_operations operations = {};
  operations.init = Init;
  operations.getattr = GetAttr;
  operations.readdir = ReadDir;
  operations.opendir = OpenDir;
  operations.releasedir = ReleaseDir;
  operations.fsyncdir = FsyncDir;
  operations.mkdir = MakeDir;
  operations.unlink = Unlink;
  operations.rmdir = RemoveDir;
  operations.rename = Rename;
  operations.link = Link;
  operations.chmod = Chmod;
  operations.truncate = Truncate;
  operations.utimens = Utimens;
  operations.open = Open;
  operations.create = Create;
  operations.read = Read;
  operations.write = Write;
  operations.release = Release;
  operations.fsync = Fsync;
  operations.setxattr = SetXattr;
  operations.getxattr = GetXattr;
  operations.listxattr = ListXattr;
  operations.removexattr = RemoveXattr;
  operations.statfs = StatFs;
  // The mount point, then the FUSE options: run in the foreground, one
  // call at a time, so that the log keeps the order of the calls.
  std::string program = argv[0];
  std::vector<char*> args = {argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-s")};
  for (int i = 4; i < argc; ++i) args.push_back(argv[i]);
  return fuse_main(static_cast<int>(args.size()), args.data(), &operations, nullptr);
}
