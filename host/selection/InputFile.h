// SPDX-License-Identifier: MIT
// A source the host reads itself: a regular file, or standard input.
#ifndef HOST_SELECTION_INPUT_FILE_H
#define HOST_SELECTION_INPUT_FILE_H

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileDescriptor.h"
#include "platform/SupportDefs.h"

class InputFile {
 public:
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens the file at `path` for reading. B_OK with `*reader` set;
  // B_IS_A_DIRECTORY for a folder and B_BAD_TYPE for any other node that
  // is no regular file (its kind is checked first, so a pipe or a device
  // is never opened: that could wait for ever or act on the hardware); or
  // why it cannot be opened.
  [[nodiscard]] static status_t OpenFile(const std::string& path,
                                         std::unique_ptr<InputFile>* reader);
  // Standard input, whatever it is. B_OK with `*reader` set; B_NO_INIT
  // when it is closed; B_BAD_TYPE when it is a terminal.
  [[nodiscard]] static status_t OpenStandardInput(std::unique_ptr<InputFile>* reader);

  // Reads up to `size` bytes into `buffer`: how many were read, 0 at the
  // end, or a negative status.
  ssize_t Read(char* buffer, size_t size);
  // Reads up to `size` bytes of a regular file's beginning into `buffer`,
  // whatever has been read before, and leaves the reading place where it
  // was: how many were read (fewer only at the end), or a negative status.
  ssize_t ReadAtStart(char* buffer, size_t size);
  // The size of a regular file when opened; -1 for standard input that is
  // not a regular file.
  int64_t Size() const { return size_; }

 private:
  InputFile(int fd, FileDescriptor owned, int64_t size)
      : fd_(fd), owned_(std::move(owned)), size_(size) {}

  int fd_;
  FileDescriptor owned_;  // closed at the end; standard input is not
  int64_t size_;
};

#endif  // HOST_SELECTION_INPUT_FILE_H
