// SPDX-License-Identifier: MIT
#include "host/selection/FileList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "host/report/NumberText.h"
#include "host/selection/SlowSource.h"
#include "platform/linux/FullTransfer.h"

namespace {

// Streams paths out of a list through one fixed buffer, joining the pieces of an item that spans
// two fills. Open vets the descriptor by its kind; Next then takes pieces from the buffer, has
// Refill load more once it is used up, and returns an item at its separator or at the end of the
// list. CountItems runs that same Next over a regular file and then rewinds, so it must be called
// before the first Next.
constexpr size_t kBufferSize = 1 << 16;

// A pipe reached through /dev/fd or /proc/self/fd (a shell's <(...)) has
// its writer already; a named pipe in a folder may never get one.
bool IsAnonymousPipe(int fd) {
  char link[64];
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // Linux shows an anonymous pipe's link as pipe:[4711] but a named pipe's as its path, so five
  // bytes decide and a long path cut short does no harm.
  const ssize_t length = ::readlink(path.c_str(), link, sizeof(link) - 1);
  return length > 0 && std::strncmp(link, "pipe:", 5) == 0;
}

// Done when a node of this kind is a list; otherwise why not.
// `standardInput` lets a terminal or socket in: the user typing, or a
// program sending.
Done KindProblem(int fd, const struct stat& st, bool standardInput, const std::string& name) {
  if (S_ISREG(st.st_mode)) return Done();
  if (S_ISDIR(st.st_mode)) return Done::Not("is a folder");
  if (S_ISFIFO(st.st_mode)) {
    if (standardInput || IsAnonymousPipe(fd)) return Done();
    return Done::Not(
        "is a named pipe, which may wait for a writer forever; to read it, give it as "
        "standard input: --files-from - < " +
        name);
  }
  // A terminal is itself a character device, so this test must stand before the next one or typed
  // input would be refused.
  if (standardInput && (S_ISSOCK(st.st_mode) || ::isatty(fd))) return Done();
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    return Done::Not("is a device, not a list of paths");
  return Done::Not("is not a regular file");
}

// Makes reads of a pipe wait for data again once it has been opened
// without waiting for a writer.
void WaitOnReads(int fd) {
  // With the flag left on, reading a pipe that is empty for the moment would fail with EAGAIN
  // instead of waiting.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

Made<std::unique_ptr<FileList>> FileList::Open(const std::string& name, char separator) {
  const bool standardInput = name == "-";
  const std::string shown = standardInput ? "on standard input" : name;
  // O_NONBLOCK: opening a named pipe must not wait for a writer before it
  // can be refused.
  FileDescriptor owned(
      standardInput ? -1 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  const int fd = standardInput ? STDIN_FILENO : owned.Get();
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0)
    return Done::Not("cannot read the list " + shown + ": " +
                     (standardInput && errno == EBADF ? "it is closed" : std::strerror(errno)));
  if (Done kind = KindProblem(fd, st, standardInput, name); !kind.Ok())
    return Done::Not("the list " + shown + " " + kind.Why());
  // Standard input was not opened here, and its flags may be shared with other processes, so they
  // stay untouched.
  if (!standardInput) WaitOnReads(fd);
  return std::unique_ptr<FileList>(
      new FileList(fd, std::move(owned), S_ISREG(st.st_mode), separator, shown));
}

FileList::FileList(int fd, FileDescriptor owned, bool rewindable, char separator, std::string name)
    : fd_(fd),
      owned_(std::move(owned)),
      rewindable_(rewindable),
      separator_(separator),
      name_(std::move(name)),
      buffer_(kBufferSize) {}

bool FileList::Refill() {
  if (!rewindable_) BeforeWaitingOn(fd_);
  const ssize_t got = ReadSome(fd_, buffer_.data(), buffer_.size());
  if (got < 0) {
    readError_ = ErrnoFromStatus(static_cast<status_t>(got));
    return false;
  }
  position_ = 0;
  filled_ = static_cast<size_t>(got);
  return got > 0;
}

Done FileList::TakePiece(const char* piece, size_t length) {
  const char* what = separator_ == '\n' ? ", line " : ", item ";
  if (separator_ != '\0' && std::memchr(piece, '\0', length) != nullptr)
    return Done::Not("the list " + name_ + what + GroupedNumber(itemNumber_) +
                     " holds a NUL byte: not a list of paths (for a NUL-separated list, add -0)");
  // Checked before appending, so a line without an end is refused early: with a PATH_MAX of 4096
  // and 4000 bytes held, a piece of 95 fits and one of 96 does not.
  if (item_.size() + length >= PATH_MAX)
    return Done::Not("the list " + name_ + what + GroupedNumber(itemNumber_) +
                     " is longer than any path (" + GroupedNumber(PATH_MAX) +
                     " bytes or more): not a list of paths");
  item_.append(piece, length);
  return Done();
}

void FileList::SkipEmptyItems() {
  while (position_ < filled_ && buffer_[position_] == separator_) {
    ++position_;
    ++itemNumber_;
  }
}

Streamed<std::string> FileList::Next() {
  for (;;) {
    if (position_ == filled_ && !Refill()) {
      if (readError_ != 0)
        return Done::Not("cannot read the list " + name_ + ": " + std::strerror(readError_));
      if (item_.empty()) return Streamed<std::string>::End();
      return std::exchange(item_, std::string());  // the last item, without its separator
    }
    // Only with nothing held: after a piece from the previous fill, a separator here ends that
    // item.
    if (item_.empty()) SkipEmptyItems();
    if (position_ == filled_) continue;
    const char* start = buffer_.data() + position_;
    const size_t available = filled_ - position_;
    const char* end = static_cast<const char*>(std::memchr(start, separator_, available));
    const size_t length = end != nullptr ? static_cast<size_t>(end - start) : available;
    if (Done taken = TakePiece(start, length); !taken.Ok()) return taken;
    position_ += end != nullptr ? length + 1 : length;
    if (end == nullptr) continue;
    ++itemNumber_;
    if (item_.empty()) continue;  // empty items are passed over
    return std::exchange(item_, std::string());
  }
}

Made<std::optional<int64_t>> FileList::CountItems() {
  if (!rewindable_) return std::optional<int64_t>();
  // This is the descriptor's offset, which may be past 0 for redirected standard input, and not
  // the place within the buffer.
  const off_t start = ::lseek(fd_, 0, SEEK_CUR);
  if (start < 0) return Done::Not("cannot read the list " + name_ + ": " + std::strerror(errno));
  int64_t items = 0;
  Streamed<std::string> read = Next();
  for (; read.IsItem(); read = Next()) ++items;
  if (read.Failed()) return Done::Not(read.Why());
  if (::lseek(fd_, start, SEEK_SET) != start)
    return Done::Not("cannot read the list " + name_ + " again: " + std::strerror(errno));
  position_ = filled_ = 0;
  // Otherwise messages of the second reading would count on from the first, from 4 after three
  // lines.
  itemNumber_ = 1;
  item_.clear();
  return std::optional<int64_t>(items);
}
