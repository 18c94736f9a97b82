// SPDX-License-Identifier: MIT
// Loading a message: the file read whole, taken as it is when it holds
// "From: ", cleaned to text when it does not, CR-only line ends made CR LF,
// and the text echoed.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "platform/Entry.h"
#include "platform/File.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::string_literals;

const char kHeapLine[] = "There is a heap o' crap at the start of the file\n";

struct Loaded {
  bool goesOn = false;
  std::string body;
  std::string trace;
};

class LoadTest : public TempFolderTest {
 protected:
  Loaded Load(const std::string& path) {
    Loaded loaded;
    MailFields fields;
    loaded.trace = StageTrace([&](ConverterProbe& probe) {
      const entry_ref ref(path.c_str());
      BEntry entry(&ref);
      BFile file;
      loaded.goesOn = probe.LoadMessageText(entry, file, fields);
    });
    loaded.body.assign(fields.body.String(), static_cast<size_t>(fields.body.Length()));
    return loaded;
  }

  // A sparse file of `size` bytes that starts with `start`.
  std::string SparseFile(const std::string& name, const std::string& start, off_t size) {
    const std::string path = WriteFile(name, start);
    const int fd = ::open(path.c_str(), O_WRONLY);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(::ftruncate(fd, size), 0) << std::strerror(errno);
    ::close(fd);
    return path;
  }
};

std::string Echo(const std::string& body) { return "[" + body + "]\n"; }

struct LoadCase {
  const char* what;
  std::string file;
  bool filtered;  // the heap line is printed and the bytes cleaned
  std::string body;
};

const LoadCase kLoadCases[] = {
    {"message taken as it is", "From: A <a>\r\nSubject: S\r\n\r\nHi \x01\x7F\xE9!\r\n", false,
     "From: A <a>\r\nSubject: S\r\n\r\nHi \x01\x7F\xE9!\r\n"},
    {"From before a NUL keeps the text before it", "From: A\r\n\r\nHi\0tail From: B\r\n"s, false,
     "From: A\r\n\r\nHi"},
    {"From only after a NUL", "junk\0From: A\r\n"s, true, "junkFrom: A\r\n"},
    {"capitals only", "FROM: A\r\n\r\nHi\r\n", true, "FROM: A\r\n\r\nHi\r\n"},
    // clang-format off
    {"filter bytes, first byte too",
     "\xE9" "x" "\x8A" "y" "\x80" "z" "\x7F" "!" "\xFF" "\x01\x1F\t\x0B\x0C" "\xA0" "end\n",
     true, "ix\nyz!\t\x0B\x0C end\n"},
    // clang-format on
    {"empty file", "", true, ""},
    {"CR only", "From: A\rSubject: S\r\rBody\r", false, "From: A\r\nSubject: S\r\n\r\nBody\r\n"},
    {"CR only after filtering", "\x80Subject: S\x8D\rBody", true, "Subject: S\r\n\r\nBody"},
    {"LF only", "From: A\nSubject: S\n\nBody\n", false, "From: A\nSubject: S\n\nBody\n"},
    {"CR LF with a lone CR", "From: A\r\nB\rC\r\n", false, "From: A\r\nB\rC\r\n"},
    {"LF with a lone CR", "From: A\nB\rC\n", false, "From: A\nB\rC\n"},
};

TEST_F(LoadTest, TextIsTakenCleanedAndEchoed) {
  for (const LoadCase& c : kLoadCases) {
    const Loaded loaded = Load(WriteFile("message", c.file));
    EXPECT_TRUE(loaded.goesOn) << c.what;
    EXPECT_EQ(loaded.body, c.body) << c.what;
    EXPECT_EQ(loaded.trace, (c.filtered ? kHeapLine : "") + Echo(c.body)) << c.what;
  }
}

TEST_F(LoadTest, WhatCannotBeMeasuredEndsTheConversion) {
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
  for (const std::string& path : {PathOf("missing.txt"), PathOf("folder")}) {
    const Loaded loaded = Load(path);
    EXPECT_FALSE(loaded.goesOn) << path;
    EXPECT_EQ(loaded.body, "") << path;
    EXPECT_EQ(loaded.trace, "Getting size goofed\n") << path;
  }
}

struct ShortReadCase {
  std::string file;
  size_t delivered;
  bool filtered;
  std::string body;
};

// A file that shrinks between measuring and reading is as long as what was
// read: nothing past it may reach the text, not even on the filter path.
const ShortReadCase kShortReads[] = {
    {"From: A\r\nSubject: S\r\n\r\nHi\r\n", 9, false, "From: A\r\n"},
    {"ab From: A\r\n", 3, true, "ab "},
    {"\x80xyz\x80ghijklmnop\n", 5, true, "xyz"},
    {"From: A\rSubject: S\r", 8, false, "From: A\r\n"},
    {"From: A\r\n", 0, true, ""},
};

TEST_F(LoadTest, ShortReadGivesWhatWasRead) {
  FaultyFileSystem faults;
  for (const ShortReadCase& c : kShortReads) {
    const std::string path = WriteFile("message", c.file);
    faults.ShortenNextRead(c.delivered);
    const Loaded loaded = Load(path);
    EXPECT_TRUE(loaded.goesOn) << c.file;
    EXPECT_EQ(loaded.body, c.body) << c.file;
    EXPECT_EQ(loaded.trace, (c.filtered ? kHeapLine : "") + Echo(c.body)) << c.file;
  }
}

long PeakResidentKiB() {
  struct rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Lengths are 32-bit: a file of 2 GiB or more must end at the size step,
// neither read into memory nor cut down to what its size wraps to.
TEST_F(LoadTest, FileTooLargeForTextLengthsIsRefusedUnread) {
  const off_t kSizes[] = {off_t{1} << 31, (off_t{1} << 32) + 5};
  for (const off_t size : kSizes) {
    const std::string path = SparseFile("large.eml", "From: A\r\n\r\nHi\r\n", size);
    const long peakBefore = PeakResidentKiB();
    const Loaded loaded = Load(path);
    EXPECT_FALSE(loaded.goesOn) << size;
    EXPECT_EQ(loaded.body, "") << size;
    EXPECT_EQ(loaded.trace, "File too large to convert (" + std::to_string(size) + " bytes)\n")
        << size;
    EXPECT_LT(PeakResidentKiB() - peakBefore, 256 * 1024) << "read into memory: " << size;
  }
}

TEST_F(LoadTest, FileTooLargeLeavesNothingInTheInbox) {
  const std::string path = SparseFile("large.eml", "From: A\r\n\r\nHi\r\n", off_t{1} << 31);
  const std::string trace = StageTrace([&](ConverterProbe& probe) {
    const entry_ref ref(path.c_str());
    BEntry entry(&ref);
    probe.ParseEmail(entry);
  });
  EXPECT_EQ(trace, "File too large to convert (2147483648 bytes)\n");
  EXPECT_TRUE(InboxNames().empty());
}

// The largest length that fits is not refused. Only the first bytes are
// delivered, so the test does not need 2 GiB of memory.
TEST_F(LoadTest, LargestFileThatFitsIsRead) {
  const std::string path = SparseFile("largest.eml", "From: A\r\n\r\nHi\r\n", INT32_MAX);
  FaultyFileSystem faults;
  faults.ShortenNextRead(9);
  const Loaded loaded = Load(path);
  EXPECT_TRUE(loaded.goesOn);
  EXPECT_EQ(loaded.body, "From: A\r\n");
  EXPECT_EQ(loaded.trace, Echo("From: A\r\n"));
}

}  // namespace
