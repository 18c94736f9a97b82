// SPDX-License-Identifier: MIT
// Each path of a selection looked at once: its kind, its first line,
// standard input's one reading, the files the trace goes to.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/selection/PathClassifier.h"
#include "tests/support/TestSupport.h"

namespace {

// Real files, links, pipes and folders in a temporary folder are handed to a classifier, and the
// Source that comes back is asked for its kind, status, first line, reader and refusal. A
// classifier carries state from one call to the next: whether standard input has been taken, and
// whether a trace file was met. The fixture's own starts with neither, and tests that need another
// start build their own. Look comes before TakeReader where both are checked on a file, to show
// that looking uses up no bytes.
class PathClassifierTest : public TempFolderTest {
 protected:
  Source Classify(const std::string& path,
                  SelectionPath::Origin origin = SelectionPath::Origin::kNamed) {
    return classifier_.Classify({path, origin});
  }
  PathClassifier classifier_{TraceFiles(), false};
};

TEST_F(PathClassifierTest, TheFirstLineIsLookedAtOnceWithoutMovingTheReadingPlace) {
  // The line's length counts too: with the colon after 998 characters it is still a header, after
  // 1000 it is no mail. "From" needs its space and its capital letter to open an envelope.
  const struct {
    std::string bytes;
    FirstLine line;
  } cases[] = {
      {"From ann@example.org Mon Jan 10 12:00:00 2000\nFrom: Ann\n", FirstLine::kEnvelopeLine},
      {"From \n", FirstLine::kEnvelopeLine},
      {"From: Ann <ann@example.org>\n", FirstLine::kHeaderLine},
      {"Subject:" + std::string(990, 'x'), FirstLine::kHeaderLine},
      {std::string(998, 'X') + ":\n", FirstLine::kHeaderLine},
      {std::string(1000, 'X') + ":\n", FirstLine::kNoMail},
      {"from ann@example.org\n", FirstLine::kNoMail},
      {"From", FirstLine::kNoMail},
      {"\nFrom ann@example.org\n", FirstLine::kNoMail},
      {"\x89PNG\r\n\x1a\n", FirstLine::kNoMail},
      {"", FirstLine::kEmpty},
  };
  for (const auto& c : cases) {
    Source source = Classify(WriteFile("file", c.bytes));
    // ASSERT leaves the test here on another kind, before the reader, which may then be null, is
    // used.
    ASSERT_EQ(source.GetKind(), Source::Kind::kFile) << c.bytes;
    EXPECT_EQ(source.Look(), c.line) << c.bytes;
    EXPECT_EQ(source.Look(), c.line) << "kept: " << c.bytes;
    // The reader still begins at the beginning.
    std::unique_ptr<InputFile> reader = source.TakeReader();
    // One byte more than the file holds, so that a reader giving too much would show, and the
    // empty file still gets a buffer.
    std::string read(c.bytes.size() + 1, '\0');
    const ssize_t got = reader->Read(read.data(), read.size());
    EXPECT_EQ(read.substr(0, got > 0 ? got : 0), c.bytes);
  }
}

TEST_F(PathClassifierTest, WhatIsNoRegularFileIsNotOpened) {
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
  // The target is relative to the link's own folder, so it resolves wherever the test runs.
  ASSERT_EQ(::symlink("folder", PathOf("link").c_str()), 0);
  // A named pipe with no writer: answered at once, without waiting.
  ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
  const struct {
    std::string path;
    Source::Kind kind;
    status_t status;
  } cases[] = {
      {PathOf("folder"), Source::Kind::kFolder, B_IS_A_DIRECTORY},
      {PathOf("link"), Source::Kind::kFolder, B_IS_A_DIRECTORY},
      {PathOf("pipe"), Source::Kind::kNotOpened, B_BAD_TYPE},
      {PathOf("missing"), Source::Kind::kNotOpened, B_ENTRY_NOT_FOUND},
      {"/dev/null", Source::Kind::kNotOpened, B_BAD_TYPE},
  };
  for (const auto& c : cases) {
    Source source = Classify(c.path);
    EXPECT_EQ(source.GetKind(), c.kind) << c.path;
    EXPECT_EQ(source.OpenStatus(), c.status) << c.path;
    // A source that was not opened gives no reader, and its first line is kUnread, which is kept
    // apart from the kEmpty of an empty file.
    EXPECT_EQ(source.TakeReader(), nullptr) << c.path;
    EXPECT_EQ(source.Look(), FirstLine::kUnread) << c.path;
  }
}

TEST_F(PathClassifierTest, AFileNamedDashIsAFileAndStandardInputIsReadOnce) {
  const std::string dash = WriteFile("-", "From: Ann\n");
  char* before = ::getcwd(nullptr, 0);
  ASSERT_NE(before, nullptr);
  const std::string cwd = before;
  ::free(before);
  // The bare name "-" is found only from inside the folder. The working directory belongs to the
  // whole process, so it is set back at the end; the checks between are EXPECTs, which do not
  // leave the test early.
  ASSERT_EQ(::chdir(Folder().c_str()), 0);
  Source file = Classify("-");
  EXPECT_EQ(file.GetKind(), Source::Kind::kFile);
  EXPECT_EQ(file.Label(), "-");

  Source first = Classify("-", SelectionPath::Origin::kStandardInput);
  EXPECT_EQ(first.GetKind(), Source::Kind::kStandardInput);
  EXPECT_EQ(first.Label(), "standard input");
  Source second = Classify("-", SelectionPath::Origin::kStandardInput);
  EXPECT_EQ(second.GetKind(), Source::Kind::kStandardInput);
  EXPECT_EQ(second.Refusal(), "already read; it holds nothing more");
  EXPECT_EQ(second.TakeReader(), nullptr);

  // With true, even the first request for standard input is refused.
  PathClassifier listRead(TraceFiles(), true);
  EXPECT_EQ(listRead.Classify({"-", SelectionPath::Origin::kStandardInput}).Refusal(),
            "already read; it holds nothing more")
      << "standard input taken by a list";
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST_F(PathClassifierTest, AFileTheTraceGoesToIsNoSource) {
  const std::string trace = WriteFile("trace", "Started\n");
  const std::string other = WriteFile("other", "From: Ann\n");
  struct stat st;
  ASSERT_EQ(::stat(trace.c_str(), &st), 0);
  TraceFiles files;
  // The trace is known by device and inode, not by its path.
  files.nodes.emplace_back(st.st_dev, st.st_ino);
  PathClassifier classifier(files, false);
  EXPECT_EQ(classifier.Classify({other, SelectionPath::Origin::kNamed}).GetKind(),
            Source::Kind::kFile);
  EXPECT_FALSE(classifier.TraceMetAsSource());
  ASSERT_EQ(::chmod(trace.c_str(), 0), 0);  // not even readable: still no source
  EXPECT_EQ(classifier.Classify({trace, SelectionPath::Origin::kInFolder}).GetKind(),
            Source::Kind::kTraceFile);
  EXPECT_TRUE(classifier.TraceMetAsSource());
}

}  // namespace
