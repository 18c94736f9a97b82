// SPDX-License-Identifier: MIT
// A new file made without a name in its folder, which gets its name once it
// is whole.
//
// Where the file system can (O_TMPFILE), the file has no name at all until
// it is linked into the folder, and nothing of it stays should the program
// stop first. Elsewhere it is made under a hidden temporary name, locked
// for as long as it is open, and moved to its name by a rename that never
// replaces anything; a hidden name left by a stopped program is cleared by
// the next program that makes a file in the folder (LeftoverSweep.h).
#ifndef PLATFORM_UNNAMED_FILE_H
#define PLATFORM_UNNAMED_FILE_H

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/FileDescriptor.h"
#include "platform/SupportDefs.h"

class UnnamedFile {
 public:
  // Makes the file in the folder (a descriptor and its path) with the
  // access flags O_RDWR or O_WRONLY. On success `*file` holds its
  // descriptor and `*made` the new object; on failure neither is touched.
  [[nodiscard]] static status_t Create(const SharedDescriptor& folder,
                                       const std::string& folderPath, int access,
                                       FileDescriptor* file, std::unique_ptr<UnnamedFile>* made);
  // A hidden name of a file that never got its own is removed.
  ~UnnamedFile();
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;

  // Gives the file open as `fd` the entry name `name` in its folder,
  // without replacing anything. B_FILE_EXISTS when an entry of that name is
  // present; nothing changed then.
  [[nodiscard]] status_t GiveName(int fd, const char* name);

  // Takes away the name `name` that GiveName gave the file open as `fd`,
  // if it still leads to the file; the file has no name after.
  [[nodiscard]] status_t GiveBackName(int fd, const char* name);

  bool HasName() const { return named_; }
  int FolderFd() const { return folder_->Get(); }
  // The path of the file under `name`, for messages.
  std::string PathOf(const char* name) const;

 private:
  UnnamedFile(SharedDescriptor folder, std::string folderPath, std::string hiddenName, dev_t device,
              ino_t inode);

  SharedDescriptor folder_;
  std::string folderPath_;
  std::string hiddenName_;  // "" for a file without any name
  dev_t device_;
  ino_t inode_;
  bool named_ = false;
};

#endif  // PLATFORM_UNNAMED_FILE_H
