// SPDX-License-Identifier: MIT
// An owned operating-system file descriptor, closed when its owner goes.
#ifndef PLATFORM_FILE_DESCRIPTOR_H
#define PLATFORM_FILE_DESCRIPTOR_H

#include <memory>

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~FileDescriptor() { Reset(); }

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Gives up ownership: the caller closes the returned descriptor.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes what is held and takes `fd` instead.
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// A folder descriptor that a folder, its entries and their nodes hold
// together, closed when the last of them lets go: naming a file in an open
// folder then costs no descriptor of its own.
using SharedDescriptor = std::shared_ptr<const FileDescriptor>;

inline SharedDescriptor ShareDescriptor(int fd) {
  return fd < 0 ? nullptr : std::make_shared<const FileDescriptor>(fd);
}

#endif  // PLATFORM_FILE_DESCRIPTOR_H
