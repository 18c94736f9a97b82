// SPDX-License-Identifier: MIT
#include "host/TraceOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/RealPath.h"
#include "platform/linux/FullTransfer.h"

namespace {

// Sent to a file or a pipe, the trace of a conversion (its text first)
// leaves in a few large writes rather than in pieces; a terminal keeps its
// lines as they come.
constexpr size_t kBlockSize = 1 << 16;

// Makes a new file beside `file` (beside the file a symbolic link there
// leads to), readable as a file made anew would be. Returns its descriptor
// with its path in `*newFile` and the path it is to take in `*target`, or
// -1 with errno set.
int CreateBeside(const std::string& file, std::string* target, std::string* newFile) {
  *target = RealPath(file).value_or(file);
  std::string pattern = *target + ".trace-XXXXXX";
  int fd = ::mkostemp(&pattern[0], O_CLOEXEC);
  if (fd < 0 && errno == ENAMETOOLONG) {
    const size_t slash = target->rfind('/');
    pattern = (slash == std::string::npos ? std::string(".") : target->substr(0, slash)) +
              "/inbox-import-trace-XXXXXX";
    fd = ::mkostemp(&pattern[0], O_CLOEXEC);
  }
  if (fd < 0) return -1;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
  *newFile = pattern;
  return fd;
}

}  // namespace

Made<std::unique_ptr<TraceOutput>> TraceOutput::Open(TraceTarget target, const std::string& file) {
  switch (target) {
    case TraceTarget::kStandardOutput:
      return std::unique_ptr<TraceOutput>(
          new TraceOutput(STDOUT_FILENO, FileDescriptor(), "standard output"));
    case TraceTarget::kNowhere:
      return std::unique_ptr<TraceOutput>(new TraceOutput(-1, FileDescriptor(), ""));
    case TraceTarget::kFile:
      break;
  }
  struct stat st;
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device or a pipe holds nothing to lose: written to as it is.
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (!fd.IsOpen())
      return Done::Not("cannot write the trace to " + file + ": " + std::strerror(errno));
    const int raw = fd.Get();
    return std::unique_ptr<TraceOutput>(new TraceOutput(raw, std::move(fd), file));
  }
  std::string replaced, newFile;
  FileDescriptor fd(CreateBeside(file, &replaced, &newFile));
  if (!fd.IsOpen())
    return Done::Not("cannot write the trace to " + file + ": " + std::strerror(errno));
  const int raw = fd.Get();
  std::unique_ptr<TraceOutput> trace(new TraceOutput(raw, std::move(fd), file));
  trace->newFile_ = std::move(newFile);
  trace->target_ = std::move(replaced);
  return Made<std::unique_ptr<TraceOutput>>(std::move(trace));
}

void TraceOutput::NoteTarget(const std::string& file, const std::vector<std::string>& lists,
                             TraceFiles* files) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  files->nodes.emplace_back(st.st_dev, st.st_ino);
  for (const std::string& list : lists) {
    struct stat read;
    if (list != "-" && ::stat(list.c_str(), &read) == 0 && files->Holds(read.st_dev, read.st_ino))
      files->metAsSource = true;
  }
}

void TraceOutput::NoteOwnFile(TraceFiles* files) const {
  struct stat st;
  if (!newFile_.empty() && ::fstat(fd_, &st) == 0) files->nodes.emplace_back(st.st_dev, st.st_ino);
}

void TraceOutput::PutInPlace() {
  if (newFile_.empty()) return;
  const std::string newFile = std::exchange(newFile_, "");
  if (!keepBesideTarget_ && ::rename(newFile.c_str(), target_.c_str()) == 0) return;
  keptNotice_ = "the trace is in " + newFile + ", not in " + destination_ +
                (keepBesideTarget_
                     ? ", which this run took for a source or a list"
                     : std::string(": it could not take its place (") + std::strerror(errno) + ")");
}

TraceOutput::TraceOutput(int fd, FileDescriptor owned, std::string destination)
    : fd_(fd),
      owned_(std::move(owned)),
      terminal_(fd >= 0 && ::isatty(fd)),
      destination_(std::move(destination)) {
  const cookie_io_functions_t functions = {nullptr, &TraceOutput::WriteToDestination, nullptr,
                                           nullptr};
  stream_ = fopencookie(this, "w", functions);
  if (stream_ == nullptr) return;
  if (terminal_) {
    setvbuf(stream_, nullptr, _IOLBF, BUFSIZ);
  } else {
    buffer_.resize(kBlockSize);
    setvbuf(stream_, buffer_.data(), _IOFBF, buffer_.size());
  }
}

TraceOutput::~TraceOutput() { Finish(); }

void TraceOutput::Install() {
  if (stream_ == nullptr || previousStdout_ != nullptr) return;
  fflush(stdout);
  previousStdout_ = stdout;
  stdout = stream_;
}

void TraceOutput::Finish() {
  if (stream_ != nullptr) {
    fflush(stream_);
    if (previousStdout_ != nullptr) stdout = previousStdout_;
    fclose(stream_);
    stream_ = nullptr;
  }
  // Closed here rather than by the descriptor's owner, so that a failure
  // of the close, the last write of a file on some file systems, is heard.
  if (owned_.IsOpen()) {
    if (::close(owned_.Release()) != 0) Fail(errno);
    PutInPlace();
  }
}

bool TraceOutput::SharesTerminalWith(int fd) const {
  struct stat mine, theirs;
  return terminal_ && ::isatty(fd) && ::fstat(fd_, &mine) == 0 && ::fstat(fd, &theirs) == 0 &&
         mine.st_rdev == theirs.st_rdev;
}

ssize_t TraceOutput::WriteToDestination(void* self, const char* bytes, size_t size) {
  static_cast<TraceOutput*>(self)->Write(bytes, size);
  // Taken whole whatever became of it, so that the stream never turns to
  // an error state the add-on's next line would meet.
  return static_cast<ssize_t>(size);
}

void TraceOutput::Write(const char* bytes, size_t size) {
  if (fd_ < 0 || failure_ != 0) return;
  if (terminal_ && beforeTerminalWrite_) beforeTerminalWrite_();
  // A destination left not to wait by whoever gave it is waited for; one
  // that takes nothing more fails as EIO.
  size_t written = 0;
  if (const status_t status = WriteFully(fd_, bytes, size, &written); status != B_OK)
    Fail(ErrnoFromStatus(status));
}

void TraceOutput::Fail(int error) {
  if (failure_ == 0) failure_ = error;
}

std::string TraceOutput::TakeFailureNotice() {
  if (failure_ == 0 || noticeTaken_) return "";
  noticeTaken_ = true;
  return "the trace could not be written to " + destination_ + " (" + std::strerror(failure_) +
         "): the rest of it is dropped, the conversion goes on";
}
