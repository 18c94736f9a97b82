// SPDX-License-Identifier: MIT
// Selections the file manager can hand over that are not a list of plain
// mail files: entries that are no readable file, and very many files. Each
// entry that is no file is reported and passed over without blocking, every
// message is converted, memory does not grow with the number of files, and
// no source file changes.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/MessageText.h"
#include "tests/support/TestSupport.h"

namespace {

std::string MessageFrom(const std::string& sender, const std::string& text = "See you.\r\n") {
  return MessageText({{"From", sender + " <" + sender + "@home>"},
                      {"To", "Friend <friend>"},
                      {"Subject", "Lunch"}},
                     text);
}

// The lines of the trace that open a message's text (up to the sender's
// name) and the lines of failed size queries, in order.
std::vector<std::string> WalkOf(const std::string& trace) {
  std::vector<std::string> walk;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line == "Getting size goofed")
      walk.push_back(line);
    else if (line.compare(0, 7, "[From: ") == 0)
      walk.push_back(line.substr(0, line.find(" <")));
  }
  return walk;
}

// Runs the host on the files of the list and returns what it printed.
// With `peakPath`, the host runs under /usr/bin/time, which writes the
// host's largest resident set in KiB there. (The peak that the test
// itself could read for its child would include the test's own memory,
// which the child shares until it starts the host.)
ProgramResult ConvertList(const std::string& boot, const std::string& list,
                          const std::string& peakPath) {
  std::vector<std::string> arguments = {HOST_PROGRAM, "--boot", boot, "--files-from", list};
  if (!peakPath.empty())
    arguments.insert(arguments.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakPath});
  // Freed memory that the address sanitizer holds back would look like
  // growth.
  std::string sanitizerOptions = "ASAN_OPTIONS=quarantine_size_mb=0";
  if (const char* options = std::getenv("ASAN_OPTIONS"))
    sanitizerOptions = std::string("ASAN_OPTIONS=") + options + ":quarantine_size_mb=0";
  return RunProgram(arguments, "", {sanitizerOptions});
}

// The last line of the file as a number.
long LastNumberIn(const std::string& path) {
  const std::string text = ReadFile(path);
  const size_t start = text.rfind('\n', text.size() > 1 ? text.size() - 2 : 0);
  return std::atol(text.c_str() + (start == std::string::npos ? 0 : start + 1));
}

class SelectionFaultsTest : public TempFolderTest {
 protected:
  void TearDown() override {
    for (const auto& [path, snapshot] : sources_)
      EXPECT_TRUE(SnapshotOf(path) == snapshot) << path << " changed";
    TempFolderTest::TearDown();
  }

  // Remembers the file, to check at the end that it was not changed.
  void Keep(const std::string& path) { sources_[path] = SnapshotOf(path); }

  std::string Source(const std::string& name, const std::string& bytes) {
    const std::string path = WriteFile(name, bytes);
    Keep(path);
    return path;
  }

 private:
  std::map<std::string, FileSnapshot> sources_;
};

TEST_F(SelectionFaultsTest, EntriesThatAreNoReadableFileAreReportedAndPassedOver) {
  std::vector<std::string> odd;
  std::string report;  // the lines the host's report gives them, in order
  const auto add = [&odd, &report](const std::string& path, const char* reason) {
    odd.push_back(path);
    report += "inbox-import: " + path + ": " + reason + "\n";
  };
  const std::string folder = PathOf("folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  Keep(folder);
  add(folder, "a folder");
  // A pipe no one writes to: opening or reading it would wait for ever.
  ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0644), 0);
  add(PathOf("pipe"), "not a regular file");
  add("/dev/null", "not a regular file");
  // A device of endless bytes; creating one needs root.
  if (::mknod(PathOf("zero").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0)
    add(PathOf("zero"), "not a regular file");
  ASSERT_EQ(::symlink(PathOf("nowhere").c_str(), PathOf("dangling").c_str()), 0);
  add(PathOf("dangling"), "not found");
  const std::string removed = WriteFile("removed.txt", MessageFrom("Removed"));
  add(removed, "not found");

  std::vector<std::string> arguments = {"/usr/bin/timeout", "20", HOST_PROGRAM, "--boot", Boot()};
  std::vector<std::string> walk, inbox;
  for (size_t i = 0; i <= odd.size(); ++i) {
    const std::string sender = "Sender" + std::to_string(i);
    arguments.push_back(Source(sender + ".txt", MessageFrom(sender)));
    walk.push_back("[From: " + sender);
    inbox.push_back(sender + " _0");
    if (i == odd.size()) break;
    arguments.push_back(odd[i]);
    walk.push_back("Getting size goofed");
  }
  // Selected, then removed before its turn came.
  ASSERT_EQ(::unlink(removed.c_str()), 0);

  const ProgramResult result = RunProgram(arguments);
  ASSERT_EQ(result.status, 3) << "124 means it blocked\n" << result.err << result.out;
  EXPECT_EQ(result.err, "inbox-import: " + std::to_string(odd.size() + 1) + " of " +
                            std::to_string(2 * odd.size() + 1) + " converted into " + Inbox() +
                            "\n" + report +
                            "inbox-import: 1 folder was named, which the add-on cannot convert; "
                            "-r converts the files under it\n");
  EXPECT_EQ(WalkOf(result.out), walk) << result.out;
  EXPECT_EQ(CountOf(result.out, "MAIL:status: written\n"), odd.size() + 1) << result.out;
  EXPECT_EQ(result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1), "Finished\n");
  EXPECT_EQ(InboxNames(), inbox);
  for (size_t i = 0; i < inbox.size(); ++i)
    EXPECT_EQ(ReadFile(Inbox() + "/" + inbox[i]), MessageFrom("Sender" + std::to_string(i)));
  EXPECT_FALSE(::access(PathOf("nowhere").c_str(), F_OK) == 0);
}

// A message larger than the memory the host may take: a sparse file, so
// that it costs no disk. The run reports it and goes on with the next.
TEST_F(SelectionFaultsTest, MessageLargerThanTheMemoryAtHandIsReportedAndPassedOver) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer cannot run under a limited address space";
#endif
  constexpr off_t kHuge = off_t{1} << 28;  // 256 MiB
  const std::string huge = PathOf("huge.txt");
  { std::ofstream(huge, std::ios::binary) << MessageFrom("Huge"); }
  ASSERT_EQ(::truncate(huge.c_str(), kHuge), 0);
  Keep(huge);
  const std::string after = Source("after.txt", MessageFrom("After"));

  // 128 MiB of address space: the host runs, the huge text cannot be held.
  const ProgramResult result = RunProgram({"/bin/sh", "-c", "ulimit -v 131072 && exec \"$@\"", "sh",
                                           HOST_PROGRAM, "--boot", Boot(), huge, after});
  ASSERT_EQ(result.status, 3) << result.err << result.out;
  EXPECT_NE(result.err.find("inbox-import: " + huge + ": not enough memory\n"), std::string::npos)
      << result.err;
  EXPECT_NE(result.out.find("Started\nNot enough memory to read the file (268435456 bytes)\n[From: "
                            "After <After@home>\r\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(InboxNames(), std::vector<std::string>{"After _0"});
}

// Memory that does not grow with the number of files may still grow with
// the selection itself, which the file manager hands over whole.
constexpr long kLargestGrowthKiB = 16 * 1024;
constexpr int kManyFiles = 20000;

TEST_F(SelectionFaultsTest, SlowManyFilesFromAListAreAllConvertedInFlatMemory) {
  const std::string many = PathOf("many");
  ASSERT_EQ(::mkdir(many.c_str(), 0755), 0);
  // Large enough that keeping any copy of each text would show.
  std::string text;
  while (text.size() < 1024) text += "A line of the weekly report.\r\n";
  std::vector<std::string> names;
  std::string list;
  for (int i = 0; i < kManyFiles; ++i) {
    char sender[32];
    std::snprintf(sender, sizeof(sender), "Sender%05d", i);
    const std::string path = many + "/" + sender + ".txt";
    { std::ofstream(path, std::ios::binary) << MessageFrom(sender, text); }
    Keep(path);
    names.push_back(std::string(sender) + " _0");
    list += path + "\n";
    if (i + 1 == kManyFiles / 10) WriteFile("tenth.list", list);
  }
  WriteFile("all.list", list);
  const bool measured = ::access("/usr/bin/time", X_OK) == 0;

  const ProgramResult tenth =
      ConvertList(PathOf("small-boot"), PathOf("tenth.list"), measured ? PathOf("tenth.peak") : "");
  const ProgramResult all =
      ConvertList(Boot(), PathOf("all.list"), measured ? PathOf("all.peak") : "");
  ASSERT_EQ(tenth.status, 0) << tenth.err;
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(CountOf(all.out, "MAIL:status: written\n"), static_cast<size_t>(kManyFiles));
  EXPECT_EQ(CountOf(all.out, "goofed"), 0u);
  EXPECT_EQ(CountOf(all.out, "Could not"), 0u);
  EXPECT_TRUE(InboxNames() == names) << InboxNames().size() << " inbox files";
  EXPECT_EQ(ReadFile(Inbox() + "/" + names.back()), MessageFrom(names.back().substr(0, 11), text));
  if (!measured) GTEST_SKIP() << "no /usr/bin/time to measure the peak memory with";
  const long tenthPeak = LastNumberIn(PathOf("tenth.peak"));
  const long allPeak = LastNumberIn(PathOf("all.peak"));
  EXPECT_GT(tenthPeak, 0);
  EXPECT_LT(allPeak - tenthPeak, kLargestGrowthKiB)
      << "peak " << tenthPeak << " KiB for " << kManyFiles / 10 << " files, " << allPeak
      << " KiB for " << kManyFiles;
  RecordProperty("peakKiBTenth", std::to_string(tenthPeak));
  RecordProperty("peakKiBAll", std::to_string(allPeak));
}

}  // namespace
