// SPDX-License-Identifier: MIT
// Lists of paths given with --files-from: read as a stream, checked before
// a run where they can be read twice, refused when they are no list.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "host/selection/FileList.h"
#include "tests/support/TestSupport.h"

namespace {

// Opens lists of paths with FileList::Open, counts them with CountItems and then reads them to the
// end, comparing items and error texts exactly. Refusal can come at two points: Open turns away
// what cannot be a list by its kind, and CountItems what its bytes show to be none. Counting comes
// before reading in these tests, and must leave every item still to be read. ReadAll turns the
// stream of results into one vector, so that a list cut short by an error differs from one that
// simply ended.
class FileListTest : public TempFolderTest {
 protected:
  // Every item of the list, or the error that stopped it (as the last
  // entry, after "error: ").
  static std::vector<std::string> ReadAll(FileList& list) {
    std::vector<std::string> items;
    for (;;) {
      // A result is an item, the end or an error; the last two are ruled out before Take, which
      // needs an item. Items read before an error are kept.
      Streamed<std::string> next = list.Next();
      if (next.AtEnd()) return items;
      if (next.Failed()) {
        items.push_back("error: " + next.Why());
        return items;
      }
      items.push_back(next.Take());
    }
  }
};

TEST_F(FileListTest, ItemsComeInOrderWithoutEmptyOnesAndAreCountedFirst) {
  // PATH_MAX counts the terminating NUL, so the longest path has one byte less; one byte more is
  // refused in the next test.
  const std::string longest(PATH_MAX - 1, 'p');
  // The bytes with NULs are given with their length, since a string made from a bare literal would
  // stop at the first NUL. In that case the two NULs enclose an empty item, which is dropped, and
  // the newline is part of a name.
  const struct {
    const char* what;
    std::string bytes;
    char separator;
    std::vector<std::string> items;
  } cases[] = {
      {"lines", "a\n\nb c\n", '\n', {"a", "b c"}},
      {"no last newline", "a\nb", '\n', {"a", "b"}},
      {"NUL-separated, a newline in a name", std::string("a\nb\0\0c", 6), '\0', {"a\nb", "c"}},
      {"empty", "", '\n', {}},
      {"empty lines only", "\n\n\n", '\n', {}},
      {"the longest path", longest + "\nx\n", '\n', {longest, "x"}},
  };
  for (const auto& c : cases) {
    const std::string path = WriteFile("list", c.bytes);
    Made<std::unique_ptr<FileList>> list = FileList::Open(path, c.separator);
    ASSERT_TRUE(list.Ok()) << c.what << ": " << list.Why();
    Made<std::optional<int64_t>> count = list.Value()->CountItems();
    ASSERT_TRUE(count.Ok()) << c.what << ": " << count.Why();
    // Only items that will be read are counted: "a\n\nb c\n" has three lines but counts 2.
    EXPECT_EQ(count.Value(), static_cast<int64_t>(c.items.size())) << c.what;
    EXPECT_EQ(ReadAll(*list.Value()), c.items) << c.what;
  }
}

TEST_F(FileListTest, AListNoPathCanComeFromIsRefusedBeforeTheRun) {
  // `error` is what follows the list's path in the message. Lines are numbered from 1, and are
  // called items when NUL separates them. The last case has no separator at its end, so an
  // unfinished item is measured too.
  const struct {
    const char* what;
    std::string bytes;
    char separator;
    std::string error;
  } cases[] = {
      {"a NUL in a list of lines", std::string("a\nb\0c\n", 6), '\n',
       ", line 2 holds a NUL byte: not a list of paths (for a NUL-separated list, add -0)"},
      {"a line as long as PATH_MAX", "a\n" + std::string(PATH_MAX, 'p') + "\n", '\n',
       ", line 2 is longer than any path (4,096 bytes or more): not a list of paths"},
      {"an item as long as PATH_MAX", std::string(PATH_MAX, 'p'), '\0',
       ", item 1 is longer than any path (4,096 bytes or more): not a list of paths"},
  };
  for (const auto& c : cases) {
    const std::string path = WriteFile("list", c.bytes);
    Made<std::unique_ptr<FileList>> list = FileList::Open(path, c.separator);
    // Open succeeds here: it does not look for these faults, and the count finds them.
    ASSERT_TRUE(list.Ok()) << c.what << ": " << list.Why();
    Made<std::optional<int64_t>> count = list.Value()->CountItems();
    EXPECT_FALSE(count.Ok()) << c.what;
    EXPECT_EQ(count.Why(), "the list " + path + c.error) << c.what;
  }
}

TEST_F(FileListTest, WhatIsNoListIsRefusedAtOnce) {
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
  // Nobody writes to this pipe, and a plain blocking open for reading would wait for a writer; an
  // Open that did so would hang the test.
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0644), 0);
  const struct {
    std::string name;
    std::string error;
  } cases[] = {
      {PathOf("folder"), "the list " + PathOf("folder") + " is a folder"},
      {PathOf("fifo"), "the list " + PathOf("fifo") +
                           " is a named pipe, which may wait for a writer forever; to read it, "
                           "give it as standard input: --files-from - < " +
                           PathOf("fifo")},
      {"/dev/zero", "the list /dev/zero is a device, not a list of paths"},
      {PathOf("missing"),
       "cannot read the list " + PathOf("missing") + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    Made<std::unique_ptr<FileList>> list = FileList::Open(c.name, '\n');
    EXPECT_FALSE(list.Ok()) << c.name;
    EXPECT_EQ(list.Why(), c.error);
  }
}

// A pipe that already has its writer (a shell's <(...)) is a stream: read
// once, as it comes, without a count.
TEST_F(FileListTest, AnAnonymousPipeIsReadAsAStream) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // Four bytes fit in the pipe's buffer, so the write returns with nobody reading yet. Once the
  // writing end is closed, the reader meets the end of the list after "b".
  ASSERT_EQ(::write(ends[1], "a\nb\n", 4), 4);
  ::close(ends[1]);
  // Opening the /proc path gives the list a descriptor of its own, so the test can close its
  // reading end before the list is read.
  Made<std::unique_ptr<FileList>> list =
      FileList::Open("/proc/self/fd/" + std::to_string(ends[0]), '\n');
  ::close(ends[0]);
  ASSERT_TRUE(list.Ok()) << list.Why();
  Made<std::optional<int64_t>> count = list.Value()->CountItems();
  ASSERT_TRUE(count.Ok());
  // No count is not a failure: the result is good but holds no number, and the items are all still
  // there for ReadAll.
  EXPECT_EQ(count.Value(), std::nullopt);
  EXPECT_EQ(ReadAll(*list.Value()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FileListTest, AListLargerThanAnyBufferIsReadWhole) {
  std::string bytes;
  std::vector<std::string> items;
  for (int i = 0; i < 20000; ++i) {
    items.push_back(PathOf("message-" + std::to_string(i) + ".eml"));
    bytes += items.back() + "\n";
  }
  // Makes sure the list is over 128 KiB, so that a shorter test folder path cannot quietly make
  // the test pointless.
  ASSERT_GT(bytes.size(), size_t{1} << 17);
  Made<std::unique_ptr<FileList>> list = FileList::Open(WriteFile("list", bytes), '\n');
  ASSERT_TRUE(list.Ok());
  Made<std::optional<int64_t>> count = list.Value()->CountItems();
  ASSERT_TRUE(count.Ok());
  EXPECT_EQ(count.Value(), 20000);
  // Compared inside EXPECT_TRUE, so a failure does not print the two vectors of 20,000 paths.
  EXPECT_TRUE(ReadAll(*list.Value()) == items);
}

}  // namespace
