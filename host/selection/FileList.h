// A list of paths given with --files-from, read as a stream: one item is
// held at a time, so a list of any length costs the same memory.
#ifndef HOST_FILE_LIST_H
#define HOST_FILE_LIST_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FileList {
 public:
  enum class Read { kItem, kEnd, kFailed };

  // Opens the list `name` ("-": standard input), its items ended by
  // `separator` ('\n' or '\0'). A list is a regular file or a pipe that
  // already has its writer (a shell's <(...), or standard input); standard
  // input may be a terminal or a socket too. A folder, a named pipe (which
  // could wait for a writer forever) and a device are refused. Returns the
  // list, or null with the reason in `*error`.
  static std::unique_ptr<FileList> Open(const std::string& name, char separator,
                                        std::string* error);
  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;
  ~FileList();

  // kItem with the next non-empty item in `*path`; kEnd after the last.
  // kFailed with the reason in `*error` for an item that no path can be
  // (PATH_MAX bytes or longer; a NUL byte in a list of lines) or a failed
  // read; the list is then not read further.
  [[nodiscard]] Read Next(std::string* path, std::string* error);

  // For a list that can be read twice (a regular file, where its reading
  // starts): reads it through, checking every item, and goes back to where
  // it started, so that a list no path can be read from is refused before
  // any conversion. On success stores the number of items in `*count`, or
  // nullopt for a stream, which is read once, as it comes. On failure
  // returns false with the reason in `*error`.
  [[nodiscard]] bool CountItems(std::optional<int64_t>* count, std::string* error);

  // The list as messages name it after "the list ": its path, or "on
  // standard input".
  const std::string& Name() const { return name_; }

 private:
  FileList(int fd, bool ownsFd, bool rewindable, char separator, std::string name);
  // Fills the buffer again. False at the end of the list or on a failed
  // read (`readError_` then says why).
  bool Refill();
  // Passes over the separators at the reading place: a list of blank
  // lines costs no more than reading it.
  void SkipEmptyItems();
  [[nodiscard]] bool TakePiece(const char* piece, size_t length, std::string* error);

  int fd_;
  bool ownsFd_;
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
