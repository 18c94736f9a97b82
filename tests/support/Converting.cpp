// SPDX-License-Identifier: MIT
#include "tests/support/Converting.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Message.h"
#include "tests/support/FileChecks.h"
#include "tests/support/TempFolderTest.h"

// Points descriptor 1 at a temporary file and reads that file back, so a converter run in this
// process has its trace compared as text. The two run functions start the capture first and let
// the converter die in an inner scope before Finish(), so what it prints on destruction is still
// caught.
StdoutCapture::StdoutCapture() {
  std::string pattern = TempTemplate();
  // Text buffered earlier goes to the old output now; later it would land in the file.
  fflush(stdout);
  const int fd = ::mkstemp(&pattern[0]);
  path_ = pattern;
  savedFd_ = ::dup(STDOUT_FILENO);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
}

StdoutCapture::~StdoutCapture() { Finish(); }

std::string StdoutCapture::Finish() {
  // The destructor comes here again after an explicit call, when savedFd_ is already closed.
  if (finished_) return "";
  finished_ = true;
  fflush(stdout);
  ::dup2(savedFd_, STDOUT_FILENO);
  ::close(savedFd_);
  std::string text = ReadFile(path_);
  ::unlink(path_.c_str());
  return text;
}

std::string StageTrace(const std::function<void(ConverterProbe&)>& stage) {
  StdoutCapture capture;
  {
    ConverterProbe probe;
    stage(probe);
  }
  const std::string trace = capture.Finish();
  const std::string start = "Started\n", finish = "Finished\n";
  // The length check comes first, as the subtraction below would wrap for a trace under 8 + 9 = 17
  // bytes.
  if (trace.size() < start.size() + finish.size() || trace.compare(0, start.size(), start) != 0 ||
      trace.compare(trace.size() - finish.size(), finish.size(), finish) != 0)
    return "unexpected converter lines: " + trace;
  return trace.substr(start.size(), trace.size() - start.size() - finish.size());
}

std::string ConvertFiles(const std::vector<std::string>& paths) {
  BMessage selection(B_REFS_RECEIVED);
  for (const std::string& path : paths) {
    const entry_ref ref(path.c_str());
    selection.AddRef("refs", &ref);
  }
  StdoutCapture capture;
  {
    MailConverter converter;
    converter.RefsReceived(&selection);
  }
  return capture.Finish();
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search resumes one character on, so "aa" is found three times in "aaaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}
