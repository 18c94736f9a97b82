// SPDX-License-Identifier: MIT
// The items the host makes of the paths of a selection as it reads them
// itself: what each refers to, its label, its size and the share of its
// source read, the ones it refuses and why, and what it remarks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/selection/MailSources.h"
#include "tests/support/TestSupport.h"

namespace {

// Writes mail, mbox and other files into a temporary folder, runs MailSources over their paths and
// checks what it hands on. Produce drives the whole course: it sets up the classifier and the
// reader, takes items until none is left, and reads the text behind an item before asking for the
// next. Refusals and remarks go into one list, remarks_.lines, in the order they came, so their
// sequence can be compared too. That list grows over the calls of Produce within a test, while
// hints_ and countsMessages_ are overwritten by each call.
class RecordingRemarks : public Remarks {
 public:
  void Remark(const std::string& label, const std::string& remark) override {
    lines.push_back("remark " + label + ": " + remark);
  }
  std::vector<std::string> lines;
};

// An item as the test sees it: its text read through its ref while it is
// the current one.
struct Made {
  std::string label;
  std::string text;
  bool copy = false;  // handed as a copy rather than by the source's path
  int64_t bytes = 0;
  // How far the source had been read when the item was handed on. For an mbox it grows from
  // message to message and reaches sourceSize with the last.
  int64_t sourceRead = 0;
  int64_t sourceSize = 0;
  int64_t messageNumber = 0;
};

class MailSourcesTest : public TempFolderTest {
 protected:
  // The items handed on; the refused ones go to the remarks' lines, as
  // "refused LABEL: REASON", in their place among the remarks.
  std::vector<Made> Produce(const std::vector<std::string>& files, ReadingOptions options,
                            int64_t largestText = kLargestText) {
    // Replaces whatever limit the options carried, so a test sets it through the argument alone.
    options.largestText = largestText;
    RunTally tally;
    PathClassifier classifier(TraceFiles(), standardInputTaken_);
    std::vector<char> buffer(256 * 1024);
    MailSources sources(PathArguments(files), classifier,
                        ItemReading{options, remarks_, tally, buffer});
    std::vector<Made> made;
    Streamed<SelectionItem> next = sources.NextItem();
    // IsItem is false both at the end and on a failure; the check after the loop tells the two
    // apart.
    for (; next.IsItem(); next = sources.NextItem()) {
      const SelectionItem& item = next.Item();
      // A refusal comes as an item of its own and not as a failure of the stream, so the sources
      // after it are still read.
      if (!item.refusal.empty()) {
        remarks_.lines.push_back("refused " + item.label + ": " + item.refusal);
        continue;
      }
      // A copy's path leads through an open descriptor of this process and is good only while the
      // copy is held, so its text has to be read before NextItem is called again.
      const std::string path = item.ref.path.String();
      // Only a regular file is read: a pipe handed by its path would wait.
      struct stat st;
      // stat follows links, which a copy needs: lstat would see the link under /proc/self/fd and
      // no regular file. A folder or a missing path gives an empty text.
      const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
      // With position 0, rfind can match only at the very start, so the comparison asks whether
      // the path begins with the descriptor folder.
      made.push_back({item.label, regular ? ReadFile(path) : "",
                      path.rfind("/proc/self/fd/", 0) == 0, item.size, item.sourceRead,
                      item.sourceSize, item.messageNumber});
    }
    EXPECT_FALSE(next.Failed()) << next.Why();
    // The tally is filled while items are taken, so it is read only after the loop.
    hints_ = tally.hints;
    countsMessages_ = tally.countsMessages;
    return made;
  }
  std::vector<std::string> Labels(const std::vector<Made>& made) const {
    std::vector<std::string> labels;
    for (const Made& item : made) labels.push_back(item.label);
    return labels;
  }
  RecordingRemarks remarks_;
  HintCounts hints_;
  bool countsMessages_ = false;
  bool standardInputTaken_ = false;
};

TEST_F(MailSourcesTest, AnMboxGivesOneItemForEachMessageWithItsShareOfTheFile) {
  const std::string mbox = "From a\nFrom: A\n\nOne\n\nFrom b\nFrom: B\n\nTwo\n>From x\n\n";
  const std::string path = WriteFile("inbox", mbox);
  ReadingOptions options;
  options.mbox = true;
  const std::vector<Made> made = Produce({path}, options);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(Labels(made), (std::vector<std::string>{path + ", message 1", path + ", message 2"}));
  EXPECT_EQ(made[0].text, "From: A\r\n\r\nOne\r\n");
  EXPECT_EQ(made[1].text, "From: B\r\n\r\nTwo\r\nFrom x\r\n");
  EXPECT_TRUE(made[0].copy && made[1].copy);
  // Carriage returns are counted: 9 bytes for the header line, 2 for the empty one and 5 for "One"
  // make 16, against 13 in the file. The empty line before the next separator is left out.
  EXPECT_EQ(made[0].bytes, 16);
  // That a message has ended shows only once the "From " of the next separator is seen, so those
  // five bytes count as read: "From b" begins at 21, which makes 26.
  EXPECT_EQ(made[0].sourceRead, static_cast<int64_t>(mbox.find("From b") + 5))
      << "read up to the next separator";
  EXPECT_EQ(made[1].sourceRead, static_cast<int64_t>(mbox.size()));
  EXPECT_EQ(made[1].sourceSize, static_cast<int64_t>(mbox.size()));
  EXPECT_EQ(made[0].messageNumber, 1);
  EXPECT_EQ(made[1].messageNumber, 2);
  // gtest evaluates the streamed text only when the check fails, and then the list has a first
  // entry.
  EXPECT_TRUE(remarks_.lines.empty()) << remarks_.lines[0];
}

TEST_F(MailSourcesTest, MessagesThatCannotBeConvertedAreToldAndPassedOver) {
  // The NUL is added as a string of its own with a length, since a plain literal would be cut at
  // it. Message 3 is over the limit of 40 with its 40 letters alone, before its header is counted.
  const std::string bad = WriteFile(
      "bad", "From a\nFrom: A\n\nA" + std::string(1, '\0') + "B\n\nFrom b\n\nFrom c\nFrom: C\n\n" +
                 std::string(40, 'x') + "\n\nFrom d\nFrom: D\n\nD\n\nFrom e\nFrom: E\n\ncut");
  const std::string text = WriteFile("text", "Hello\n");
  const std::string empty = WriteFile("empty", "");
  const std::string after = WriteFile("after", "From z\nFrom: Z\n\nZ\n");
  ReadingOptions options;
  options.mbox = true;
  const std::vector<Made> made = Produce({bad, text, empty, PathOf("missing"), after}, options, 40);
  // Refused messages keep their numbers, so the first one handed on from this file is message 4.
  EXPECT_EQ(Labels(made), (std::vector<std::string>{bad + ", message 4", bad + ", message 5",
                                                    after + ", message 1"}));
  EXPECT_EQ(made[1].text, "From: E\r\n\r\ncut");
  // The list also shows that one bad source or message does not stop the run: refusals of whole
  // files follow those of single messages, and the last file is still read and leaves no line
  // here. Message 5 gets a remark and is handed on all the same.
  EXPECT_EQ(
      remarks_.lines,
      (std::vector<std::string>{
          "refused " + bad + ", message 1: holds NUL bytes, which would cut its text short",
          "refused " + bad + ", message 2: empty message; nothing to convert",
          "refused " + bad + ", message 3: too large: over the size limit of 40 bytes of text",
          "remark " + bad +
              ", message 5: the file ends inside this message, in the "
              "middle of a line; converted as it stands",
          "refused " + text + ": not an mbox: it does not begin with a \"From \" line",
          "refused " + empty + ": empty; no message in it",
          "refused " + PathOf("missing") + ": not found",
      }));
}

TEST_F(MailSourcesTest, CrLfIsGivenToFilesWithLineFeedsOnly) {
  const std::string lineFeeds = WriteFile("lf", "From: A\nSubject: s\n\nHi\n");
  const std::string crLf = WriteFile("crlf", "From: B\r\n\r\nHi\r\n");
  // 9 bytes up to the empty line, 1 MiB of text and 2 for the line end: far over the limit of 40
  // by its size alone, and handed by its path.
  const std::string late = WriteFile("late", "From: C\n\n" + std::string(1 << 20, 'x') + "\r\n");
  // Exactly 40 bytes as it stands, so its size lets it through to be copied; the three carriage
  // returns make it 43, and it is refused only then.
  const std::string large = WriteFile("large", "From: D\n\n" + std::string(30, 'y') + "\n");
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
  ReadingOptions options;
  options.crlf = true;
  const std::vector<Made> made =
      Produce({lineFeeds, crLf, late, large, PathOf("folder")}, options, 40);
  EXPECT_EQ(Labels(made), (std::vector<std::string>{lineFeeds, crLf, late, PathOf("folder")}));
  EXPECT_EQ(made[0].text, "From: A\r\nSubject: s\r\n\r\nHi\r\n");
  EXPECT_TRUE(made[0].copy);
  // Four line feeds turn the 23 bytes of the source into 27. sourceSize stays that of the file on
  // disk, so progress is measured against what is read and not what is made.
  EXPECT_EQ(made[0].bytes, 27);
  EXPECT_EQ(made[0].sourceSize, 23);
  EXPECT_FALSE(made[1].copy) << "a file with carriage returns is handed by its path";
  EXPECT_FALSE(made[2].copy);
  EXPECT_EQ(made[2].bytes, static_cast<int64_t>((1 << 20) + 11));
  EXPECT_EQ(remarks_.lines, (std::vector<std::string>{
                                "refused " + large +
                                    ": too large once given CR LF line ends: over the size limit "
                                    "of 40 bytes of text",
                            }));
  EXPECT_EQ(hints_.folders, 1) << "a folder is handed as it is, for the report to name";
}

TEST_F(MailSourcesTest, FilesHandedAsTheyAreAreCountedForTheHints) {
  const std::string lineFeeds = WriteFile("lf", "From: A\n\nHi\n");
  const std::string crLf = WriteFile("crlf", "From: B\r\n\r\nHi\r\n");
  const std::string mbox =
      WriteFile("mbox", "From a\r\nFrom: A\r\n\r\nx\r\n\r\nFrom b\r\n\r\ny\r\n");
  const std::string oneMessage = WriteFile("one", "From a\nFrom: A\n\nx\n");
  const std::string empty = WriteFile("empty", "");
  // The default options convert nothing: an mbox is one item under its plain path instead of one
  // for each message, and even the empty file is handed on after its remark.
  const std::vector<Made> made =
      Produce({lineFeeds, crLf, mbox, oneMessage, empty, PathOf("missing")}, ReadingOptions());
  EXPECT_EQ(Labels(made), (std::vector<std::string>{lineFeeds, crLf, mbox, oneMessage, empty,
                                                    PathOf("missing")}));
  for (const Made& item : made) EXPECT_FALSE(item.copy) << item.label;
  EXPECT_EQ(made[0].text, "From: A\n\nHi\n");
  EXPECT_EQ(hints_.mboxLooks, 2) << "a single message after an envelope line too";
  EXPECT_EQ(remarks_.lines, (std::vector<std::string>{"remark " + empty + ": empty file"}))
      << "a missing file is handed as it is, for the report alone to name";
}

// Standard input taken from the file at `path` for the scope.
class ScopedStandardInput {
 public:
  // The old input is kept under a second descriptor, because dup2 closes what descriptor 0 held
  // before.
  explicit ScopedStandardInput(const char* path) : saved_(::dup(STDIN_FILENO)) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
  }
  // Runs on an early return too, so a failed check cannot leave later tests with the wrong
  // standard input.
  ~ScopedStandardInput() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// A file's size is known before any byte of it is read, and a stream is
// read no further than the largest text: neither a huge file nor one
// without an end is read through.
TEST_F(MailSourcesTest, SourcesOverTheLimitAreNotReadThrough) {
  const std::string big = WriteFile("big", "From: A\n\n" + std::string(1 << 20, 'x') + "\n");
  ReadingOptions crLf;
  crLf.crlf = true;
  const struct {
    const char* what;
    ReadingOptions options;
  } cases[] = {{"as it is", ReadingOptions()}, {"with --crlf", crLf}};
  for (const auto& c : cases) {
    // Produce only adds to the lines, so each case has to start from an empty list.
    remarks_.lines.clear();
    const std::vector<Made> made = Produce({big}, c.options, 40);
    ASSERT_EQ(made.size(), 1u) << c.what;
    EXPECT_FALSE(made[0].copy) << c.what << ": handed for the add-on to refuse by its size";
    EXPECT_TRUE(remarks_.lines.empty()) << c.what << ": " << remarks_.lines[0];
  }
  remarks_.lines.clear();
  // /dev/zero has no end and, unlike the file above, no size to judge it by beforehand. The host
  // has to count while it reads and stop past 40 bytes, and it refuses the stream itself instead
  // of handing on a path.
  const ScopedStandardInput zeros("/dev/zero");
  ::alarm(20);  // should the stream be read for ever
  EXPECT_TRUE(Produce({"-"}, ReadingOptions(), 40).empty());
  ::alarm(0);
  EXPECT_EQ(remarks_.lines, (std::vector<std::string>{"refused standard input: too large: over "
                                                      "the size limit of 40 bytes of text"}));
}

TEST_F(MailSourcesTest, FoldersAreWalkedWithRecursive) {
  // With -p, md is made along with its children; the quotes keep the shell from splitting a path
  // that holds a space.
  ASSERT_EQ(::system(("mkdir -p '" + PathOf("md/cur") + "' '" + PathOf("md/new") + "' '" +
                      PathOf("md/tmp") + "'")
                         .c_str()),
            0);
  const std::string first = WriteFile("md/cur/1", "From: A\n\nx\n");
  const std::string second = WriteFile("md/new/2", "From: B\n\ny\n");
  // It lies in the tmp of a maildir, so the walk must pass over it: neither a label nor a remark
  // may name it.
  WriteFile("md/tmp/3", "From: half");
  const std::string single = WriteFile("single", "From: C\r\n\r\nz\r\n");
  ReadingOptions options;
  options.recursive = true;
  options.crlf = true;
  // One folder is named twice and its files come twice, as nothing drops duplicates. The items
  // follow the order of the arguments, and the slash at the end of the first name does not show in
  // the labels.
  const std::vector<Made> made = Produce({PathOf("md/"), single, PathOf("md")}, options);
  EXPECT_EQ(Labels(made), (std::vector<std::string>{first, second, single, first, second}));
  EXPECT_EQ(made[1].text, "From: B\r\n\r\ny\r\n");
  EXPECT_TRUE(remarks_.lines.empty());
}

// The desktop mode's forms: a folder walked, an mbox known by its first
// line, line feeds given CR LF, and only mail, whether a file is named or
// found in a folder. What is no file to read is handed as it is, never
// opened.
TEST_F(MailSourcesTest, TheDesktopFormsTakeOnlyMailNamedOrFound) {
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
  const std::string mail = WriteFile("mail.eml", "From: A\n\nx\n");
  const std::string box = WriteFile("box", "From a\nFrom: B\n\n1\n\nFrom b\nFrom: C\n\n2\n");
  const std::string notes = WriteFile("notes.txt", "Things to do\n");
  const std::string empty = WriteFile("empty", "");
  const std::string found = WriteFile("folder/notes", "Things to do\n");
  const std::string foundMail = WriteFile("folder/z.eml", "Subject: s\n\nz\n");
  // Nobody writes to this pipe, so opening it for reading would block and hang the test.
  ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
  ReadingOptions options;
  options.recursive = options.crlf = options.mboxByFirstLine = options.onlyMail = true;
  const std::vector<Made> made = Produce(
      {mail, box, notes, empty, PathOf("folder"), PathOf("pipe"), PathOf("missing")}, options);
  // The box is split because of its first line, with options.mbox left unset. The pipe and the
  // missing path pass although onlyMail is on, since there is no first line to judge them by.
  EXPECT_EQ(Labels(made), (std::vector<std::string>{mail, box + ", message 1", box + ", message 2",
                                                    foundMail, PathOf("pipe"), PathOf("missing")}));
  EXPECT_EQ(made[0].text, "From: A\r\n\r\nx\r\n");
  EXPECT_TRUE(made[0].copy);
  EXPECT_FALSE(made[4].copy) << "a pipe is handed by its path, for the add-on to name it";
  const std::string noMail =
      ": not a mail message: its first line is neither a header line nor a \"From \" line";
  EXPECT_EQ(remarks_.lines, (std::vector<std::string>{
                                "refused " + notes + noMail,
                                "refused " + empty + ": not a mail message: empty",
                                "refused " + found + noMail,
                            }));
  EXPECT_TRUE(countsMessages_) << "an mbox is in the selection";
}

}  // namespace
