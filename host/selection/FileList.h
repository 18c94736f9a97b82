// SPDX-License-Identifier: MIT
// A list of paths given with --files-from, read as a stream: one item is
// held at a time, so a list of any length costs the same memory.
#ifndef HOST_FILE_LIST_H
#define HOST_FILE_LIST_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Done.h"
#include "platform/FileDescriptor.h"

class FileList {
 public:
  // Opens the list `name` ("-": standard input), its items ended by
  // `separator` ('\n' or '\0'). A list is a regular file or a pipe that
  // already has its writer (a shell's <(...), or standard input); standard
  // input may be a terminal or a socket too. A folder, a named pipe (which
  // could wait for a writer forever) and a device are refused. Returns the
  // list, or why not.
  static Made<std::unique_ptr<FileList>> Open(const std::string& name, char separator);
  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;

  // The next non-empty item; the end after the last; or why not for an
  // item that no path can be (PATH_MAX bytes or longer; a NUL byte in a
  // list of lines) or a failed read: the list is then not read further.
  Streamed<std::string> Next();

  // For a list that can be read twice (a regular file, where its reading
  // starts): reads it through, checking every item, and goes back to where
  // it started, so that a list no path can be read from is refused before
  // any conversion. Returns the number of items, or nullopt for a stream,
  // which is read once, as it comes; or why the list is refused.
  Made<std::optional<int64_t>> CountItems();

 private:
  // Reads `fd`, which `owned` closes at the end unless it is standard
  // input. `name` is the list as messages name it after "the list ": its
  // path, or "on standard input".
  FileList(int fd, FileDescriptor owned, bool rewindable, char separator, std::string name);
  // Fills the buffer again. False at the end of the list or on a failed
  // read (`readError_` then says why).
  bool Refill();
  // Passes over the separators at the reading place: a list of blank
  // lines costs no more than reading it.
  void SkipEmptyItems();
  // Adds a piece of the item being read: done, or why it is no path.
  Done TakePiece(const char* piece, size_t length);

  int fd_;
  FileDescriptor owned_;
  bool rewindable_;
  char separator_;
  std::string name_;
  std::vector<char> buffer_;
  size_t position_ = 0;
  size_t filled_ = 0;
  int readError_ = 0;
  int64_t itemNumber_ = 1;  // of the item being read, counting empty ones
  std::string item_;
};

#endif  // HOST_FILE_LIST_H
