// SPDX-License-Identifier: MIT
// Where the add-on's trace goes. The add-on prints its trace on the
// process's standard output stream; the host puts a stream of its own in
// its place for the run, which writes to standard output, to a file or
// nowhere. Once its destination refuses a write (the reader of a pipe gone
// away, a full disk) it drops the rest of the trace and keeps why, so that
// the conversion goes on to the end and the host can say so once.
#ifndef HOST_TRACE_OUTPUT_H
#define HOST_TRACE_OUTPUT_H

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/Done.h"
#include "host/HostOptions.h"
#include "host/report/Console.h"
#include "host/selection/TraceFiles.h"
#include "platform/FileDescriptor.h"

class TraceOutput : public TerminalWriter {
 public:
  // The trace for `target`. With kFile the trace goes to a new file beside
  // `file` (`file` itself when that is no regular file: a device, a pipe),
  // which takes the place of `file` when the trace is finished, as
  // `sort -o` replaces its output: nothing of `file` is lost before the run
  // ends. Returns the trace, or why not.
  static Made<std::unique_ptr<TraceOutput>> Open(TraceTarget target, const std::string& file);
  // Notes in `*files` the node `file` names now, when it is a regular file,
  // and whether one of the `lists` the run reads is that file.
  static void NoteTarget(const std::string& file, const std::vector<std::string>& lists,
                         TraceFiles* files);
  // Notes in `*files` the new file the trace is written to, if any.
  void NoteOwnFile(TraceFiles* files) const;
  // The trace is to stay in the new file at Finish(), rather than replace
  // a file the run read.
  void KeepBesideTarget() { keepBesideTarget_ = true; }
  // After Finish(), once: where the trace went when it did not replace its
  // file, as words to say on standard error (without the program's name);
  // "" otherwise.
  std::string TakeKeptNotice() { return std::exchange(keptNotice_, ""); }
  TraceOutput(const TraceOutput&) = delete;
  TraceOutput& operator=(const TraceOutput&) = delete;
  // Finishes the trace if Finish() was not called.
  ~TraceOutput() override;

  // Makes the process's `stdout` this trace until Finish(), which the C
  // library allows: `stdout` is a variable one may set.
  void Install();
  // Writes what is still buffered, puts the process's own standard output
  // back and closes a trace file (a failure there counts as a failed
  // write).
  void Finish();

  // Whether the trace goes to the same terminal as `fd`.
  bool SharesTerminalWith(int fd) const override;
  // `hook` runs before each write to a terminal: a progress line drawn
  // on it steps aside.
  void BeforeTerminalWrite(std::function<void()> hook) override {
    beforeTerminalWrite_ = std::move(hook);
  }

  // After a write was refused: once, the words to say on standard error
  // (without the program's name); "" otherwise.
  std::string TakeFailureNotice();

 private:
  // Writes to `fd` (-1: nowhere), which `owned` closes unless it is
  // standard output.
  TraceOutput(int fd, FileDescriptor owned, std::string destination);
  static ssize_t WriteToDestination(void* self, const char* bytes, size_t size);
  void Write(const char* bytes, size_t size);
  void Fail(int error);
  // Puts the new file in the place of its target, or says where it stays.
  void PutInPlace();

  int fd_;  // -1: the trace goes nowhere
  FileDescriptor owned_;
  bool terminal_;
  std::string destination_;  // for the notice: "standard output" or the file's path
  // The stream's buffer: the C library sizes one of its own at BUFSIZ
  // whatever size it is asked for.
  std::vector<char> buffer_;
  FILE* stream_ = nullptr;
  FILE* previousStdout_ = nullptr;
  std::function<void()> beforeTerminalWrite_;
  int failure_ = 0;  // the errno of the refused write
  bool noticeTaken_ = false;
  // With a new file for a --trace FILE: its path, and the file it replaces.
  std::string newFile_;
  std::string target_;
  bool keepBesideTarget_ = false;
  std::string keptNotice_;
};

#endif  // HOST_TRACE_OUTPUT_H
