// SPDX-License-Identifier: MIT
// The copies the host hands the add-on: their line ends, their size
// limit, and that the platform's file class opens them by their path.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "host/selection/MessageCopy.h"
#include "platform/Entry.h"
#include "platform/File.h"
#include "tests/support/TestSupport.h"

namespace {

// The text the copy holds, read through the path the add-on is handed.
std::string TextBehind(const MessageCopy& copy) { return ReadFile(copy.Path()); }

// Memory files this process holds for copies.
int OpenCopies() {
  int count = 0;
  if (DIR* listing = ::opendir("/proc/self/fd")) {
    while (struct dirent* item = ::readdir(listing)) {
      // readlink writes no terminator, so it is given one byte less than the zeroed array holds,
      // and the name stays a proper string. The entries "." and ".." are no links; readlink fails
      // on them and they are not counted.
      char target[256] = {};
      const std::string link = std::string("/proc/self/fd/") + item->d_name;
      if (::readlink(link.c_str(), target, sizeof(target) - 1) > 0 &&
          std::string(target).find("memfd:inbox-import message") != std::string::npos)
        ++count;
    }
    ::closedir(listing);
  }
  return count;
}

std::string LinesOf(size_t count, const std::string& line) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += line;
  return text;
}

struct Case {
  const char* what;
  LineEnds rule;
  std::vector<std::string> pieces;
  std::string text;
  bool changed;
};

// 29 bytes a line make 580,000 in all, so what comes after them in a case arrives when much text
// has already been taken.
const std::string kManyLines = LinesOf(20000, "A line of the weekly report.\n");

// The rule looks at the whole text and not at single lines: one carriage return anywhere, even
// after 20,000 line feeds, means that the text has to come out just as it went in.
const Case kCases[] = {
    {"line feeds only",
     LineEnds::kCrLfForLineFeedsOnly,
     {"From: A\nTo: B\n", "\nHi\n"},
     "From: A\r\nTo: B\r\n\r\nHi\r\n",
     true},
    {"CR LF",
     LineEnds::kCrLfForLineFeedsOnly,
     {"From: A\r\n", "\r\nHi\r\n"},
     "From: A\r\n\r\nHi\r\n",
     false},
    {"a carriage return after many line feeds",
     LineEnds::kCrLfForLineFeedsOnly,
     {"From: A\n\n", kManyLines, "end\r", "\nlast\n"},
     "From: A\n\n" + kManyLines + "end\r\nlast\n",
     false},
    {"a carriage return in the piece of the first line feed",
     LineEnds::kCrLfForLineFeedsOnly,
     {"a\nb\rc\n"},
     "a\nb\rc\n",
     false},
    {"carriage returns only",
     LineEnds::kCrLfForLineFeedsOnly,
     {"From: A\rTo: B\r"},
     "From: A\rTo: B\r",
     false},
    {"no line end at all", LineEnds::kCrLfForLineFeedsOnly, {"From: A"}, "From: A", false},
    {"empty lines only", LineEnds::kCrLfForLineFeedsOnly, {"\n\n\n"}, "\r\n\r\n\r\n", true},
    {"many line feeds",
     LineEnds::kCrLfForLineFeedsOnly,
     {kManyLines},
     LinesOf(20000, "A line of the weekly report.\r\n"),
     true},
    {"as they are", LineEnds::kAsTheyAre, {"From: A\nTo: B\n"}, "From: A\nTo: B\n", false},
    {"nothing", LineEnds::kCrLfForLineFeedsOnly, {}, "", false},
};

TEST(MessageCopyTest, LineEndsFollowTheRule) {
  for (const Case& c : kCases) {
    MessageCopy copy(c.rule, INT32_MAX);
    ASSERT_EQ(copy.Begin(), B_OK) << c.what;
    std::string given;
    // The pieces go in one by one, so a break can fall between a carriage return and its line
    // feed, as with "end\r" and "\nlast\n".
    for (const std::string& piece : c.pieces) {
      copy.Append(piece.data(), piece.size());
      given += piece;
    }
    // Whether the line feeds get carriage returns is certain only when the text has ended, so the
    // copy is read after Finish.
    ASSERT_EQ(copy.Finish(), B_OK) << c.what;
    const std::string text = TextBehind(copy);
    EXPECT_TRUE(text == c.text) << c.what;
    EXPECT_EQ(copy.Size(), static_cast<int64_t>(c.text.size())) << c.what;
    EXPECT_EQ(text != given, c.changed) << c.what << ": the line feeds given carriage returns";
  }
}

TEST(MessageCopyTest, TextOverTheLimitIsRefusedAndNotKept) {
  const struct {
    const char* text;
    LineEnds rule;
    status_t status;
  } cases[] = {
      {"12345678\n", LineEnds::kCrLfForLineFeedsOnly, B_OK},  // 10 bytes with its CR
      {"123456789\n", LineEnds::kCrLfForLineFeedsOnly, B_FILE_TOO_LARGE},
      {"123456789\n", LineEnds::kAsTheyAre, B_OK},
      {"12345678\r\n", LineEnds::kCrLfForLineFeedsOnly, B_OK},
      {"123456789\r\n", LineEnds::kCrLfForLineFeedsOnly, B_FILE_TOO_LARGE},
      {"12345678901", LineEnds::kAsTheyAre, B_FILE_TOO_LARGE},
  };
  for (const auto& c : cases) {
    // The limit of 10 is on the bytes of the copy and not on those given: "123456789\n" fits as it
    // is, but makes 11 with its carriage return. "12345678\r\n" is 10 already and gains none.
    MessageCopy copy(c.rule, 10);
    ASSERT_EQ(copy.Begin(), B_OK);
    // One byte at a time, so the limit is passed in the middle of the text and the two bytes of a
    // CR LF come in separate calls.
    for (const char* at = c.text; *at != '\0'; ++at) copy.Append(at, 1);
    EXPECT_EQ(copy.Finish(), c.status) << c.text;
    if (c.status != B_OK) {
      // Not even the first ten bytes may stay behind, so a cut text cannot be taken for a whole
      // one.
      EXPECT_EQ(TextBehind(copy), "") << c.text;
      EXPECT_EQ(copy.Size(), 0) << c.text;
    }
  }
}

// A file size limit for the scope, with SIGXFSZ ignored as the host
// ignores it, so that a write past the limit fails instead of ending the
// process.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved_;
    // Only the soft limit is lowered. With the hard one left as it was, the destructor can raise
    // the soft limit again without privileges.
    limit.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    // The limit goes back first; otherwise a write could meet the low limit while the signal has
    // its old action, which by default ends the process.
    std::signal(SIGXFSZ, savedHandler_);
  }
  // An ASSERT cannot be used in a constructor, so the outcome is kept for the test to check.
  bool Set() const { return set_; }

 private:
  struct rlimit saved_ = {};
  void (*savedHandler_)(int) = SIG_DFL;
  bool set_ = false;
};

TEST(MessageCopyTest, CopyPastTheFileSizeLimitFailsAndTakesNoMore) {
  const std::string text = LinesOf(4000, "A line of a long report.\n");  // some 100 KB
  for (const LineEnds rule : {LineEnds::kAsTheyAre, LineEnds::kCrLfForLineFeedsOnly}) {
    // A text limit of 1 GiB is far above the text, so the 32 KiB file size limit is the one that
    // is met.
    MessageCopy copy(rule, 1 << 30);
    ASSERT_EQ(copy.Begin(), B_OK);
    // Set after Begin and lifted at the end of each round, before the copy itself goes.
    const ScopedFileSizeLimit limit(32 * 1024);
    ASSERT_TRUE(limit.Set());
    // Were the copy to wait for room that never comes, the alarm would end
    // the test.
    ::alarm(20);
    // 25 bytes a line times 4000 lines make 100,000, so pieces of 1000 come out even and none
    // reaches past the end of the text. Appending goes on after the first failed write, which the
    // copy has to bear.
    for (size_t at = 0; at < text.size(); at += 1000) copy.Append(text.data() + at, 1000);
    ::alarm(0);
    EXPECT_TRUE(copy.TakesNoMore());
    EXPECT_FALSE(copy.OverLimit()) << "the file size limit is no text limit";
    // The same status as for a text over its limit; OverLimit is what tells the two apart.
    EXPECT_EQ(copy.Finish(), B_FILE_TOO_LARGE);
  }
}

TEST(MessageCopyTest, TellsWhatTheTextHeld) {
  MessageCopy copy(LineEnds::kCrLfForLineFeedsOnly, INT32_MAX);
  ASSERT_EQ(copy.Begin(), B_OK);
  EXPECT_FALSE(copy.HasNul() || copy.HasLineFeed() || copy.HasCarriageReturn());
  // The length is given because the NUL in the middle would end a plain C string after one byte.
  copy.Append("a\0b", 3);
  EXPECT_TRUE(copy.HasNul());
  EXPECT_FALSE(copy.HasLineFeed());
  copy.Append("\n", 1);
  EXPECT_TRUE(copy.HasLineFeed());
  EXPECT_FALSE(copy.HasCarriageReturn());
  // Begin comes again without a Finish or Release in between, and has to drop both the text and
  // what was noted about it.
  ASSERT_EQ(copy.Begin(), B_OK);
  EXPECT_FALSE(copy.HasNul() || copy.HasLineFeed()) << "a new copy starts empty";
}

TEST(MessageCopyTest, ThePlatformFileOpensTheCopyReadOnly) {
  MessageCopy copy(LineEnds::kCrLfForLineFeedsOnly, INT32_MAX);
  ASSERT_EQ(copy.Begin(), B_OK);
  EXPECT_EQ(copy.Path().rfind("/proc/self/fd/", 0), 0u) << copy.Path();
  const std::string text = "From: A <a>\nSubject: s\n\nHi\n";
  copy.Append(text.data(), text.size());
  ASSERT_EQ(copy.Finish(), B_OK);

  const entry_ref ref(copy.Path().c_str());
  // The entry is not traversed: it stays the link under /proc/self/fd, and opening the BFile has
  // to follow it.
  BEntry entry(&ref, false);
  BFile file(&entry, B_READ_ONLY);
  ASSERT_EQ(file.InitCheck(), B_OK);
  off_t size = 0;
  ASSERT_EQ(file.GetSize(&size), B_OK);
  std::string read(static_cast<size_t>(size), '\0');
  ASSERT_EQ(file.Read(&read[0], read.size()), size);
  // Four line feeds were appended, so the 27 bytes given are read back as 31.
  EXPECT_EQ(read, "From: A <a>\r\nSubject: s\r\n\r\nHi\r\n");
  EXPECT_NE(BFile(&entry, B_READ_WRITE).InitCheck(), B_OK)
      << "only reading follows the link to the copy";
}

TEST(MessageCopyTest, OnlyTheCurrentCopyIsHeld) {
  // Counted before the first copy, so that memory files already open in this process do not upset
  // the checks.
  const int before = OpenCopies();
  MessageCopy copy(LineEnds::kAsTheyAre, INT32_MAX);
  for (int i = 0; i < 3; ++i) {
    // Each Begin lets go of the copy before it, which keeps the count at one above the start
    // instead of growing by one a round.
    ASSERT_EQ(copy.Begin(), B_OK);
    EXPECT_EQ(OpenCopies(), before + 1);
  }
  // Kept before Release, which empties Path. With the descriptor closed, the old path must lead
  // nowhere.
  const std::string path = copy.Path();
  copy.Release();
  EXPECT_EQ(OpenCopies(), before);
  EXPECT_EQ(copy.Path(), "");
  EXPECT_FALSE(PathExists(path));
}

}  // namespace
