// SPDX-License-Identifier: MIT
// Mail as Linux keeps it, where it goes wrong: the hints for options not
// given, bad input, and the memory an mbox takes whatever its size.
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/MailRuns.h"

namespace {

using LinuxMailFaultsTest = MailRunTest;

// Runs the host program on faulty mail, or with an option missing or ill-chosen, and checks its
// exit status, what it prints and the inbox it leaves. Each run within a test gets a boot folder
// of its own, so one run's files cannot change the names or counts of the next. Status 3 goes with
// a run in which some item was not converted; a hint alone leaves it at 0. The last test generates
// its mboxes instead and compares the host's peak memory between them.
TEST_F(LinuxMailFaultsTest, HintsNameTheOptionOnceAtTheEnd) {
  const std::string first = Source("first.eml", kQuoting);
  const std::string second = Source("second.eml", kSecond);
  const std::string crLf = Source("crlf.eml", CrLf(kSecond));
  const std::string mbox = Source("inbox", CrLf(kMbox));
  const std::string mboxHint =
      "inbox-import: 1 file began with a \"From \" line, as an mbox does, and became one "
      "message with that line in its text; --mbox converts the messages of an mbox one by one\n";

  // Without --mbox the mbox counts as one message, so four files give 4 of 4.
  const ProgramResult plain = Host({first, crLf, mbox, second}, Boot());
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, ReportHead(4, 4, Boot()) + mboxHint)
      << "after the report; files with line feeds only need no --crlf for their values";
  // The text of kSecond goes in twice, with line feeds and with CR LF; a count of 4 shows that the
  // clash of names cost no message.
  EXPECT_EQ(NamesOf(InboxFilesOf(Boot())).size(), 4u)
      << "the files themselves are handed as they are";

  const ProgramResult crLfGiven = Host({"--crlf", first, crLf, mbox, second}, PathOf("b2"));
  EXPECT_EQ(crLfGiven.err, ReportHead(4, 4, PathOf("b2")) + mboxHint);
  // With both options given neither hint has anything left to suggest. Only phrases are searched
  // for, since the empty message in kMbox brings a failure line of its own.
  const ProgramResult both = Host({"--crlf", "--mbox", mbox}, PathOf("b3"));
  EXPECT_EQ(both.err.find("--crlf"), std::string::npos) << both.err;
  EXPECT_EQ(both.err.find("converts the messages"), std::string::npos) << both.err;

  // Two of these three files lack the "From " line, which is enough for the hint; one of three, in
  // the run after this, is not.
  const ProgramResult notMboxes = Host({"--mbox", first, second, mbox}, PathOf("b4"));
  EXPECT_EQ(notMboxes.status, 3);
  EXPECT_NE(notMboxes.err.find("\ninbox-import: 2 of 3 files read with --mbox were no mbox (they "
                               "do not begin with a \"From \" line); without --mbox each file is "
                               "one message, and -r converts the files under a folder\n"),
            std::string::npos)
      << notMboxes.err;
  const ProgramResult oneNotMbox = Host({"--mbox", first, mbox, mbox}, PathOf("b5"));
  EXPECT_EQ(oneNotMbox.err.find("without --mbox"), std::string::npos)
      << "most were mboxes: " << oneNotMbox.err;
}

// All six sources go into one run, so that each fault is followed by something that must still be
// converted.
TEST_F(LinuxMailFaultsTest, BadInputIsToldAndTheRestConverted) {
  const std::string empty = Source("empty", "");
  const std::string text = Source("text", kSecond);
  // The NUL is joined on as a string of length 1, because inside a literal it would end the text
  // at that point.
  const std::string nul = Source(
      "nul", "From a\nFrom: Nul <n@x>\n\nA" + std::string(1, '\0') + "B\n\nFrom b\n" + kSecond);
  // There is no date, so the inbox name ends in 0, and no final line feed, so the file stops in
  // the middle of a line.
  const std::string cut = "From: Cut <cut@x>\nSubject: cut\n\nThe disk filled up in the mid";
  const std::string truncated = Source("truncated", "From a\n" + kSecond + "\nFrom b\n" + cut);
  const std::string last = Source("last", kMbox);
  // Ten items in all: one each for empty, text and the missing path, two messages each in nul and
  // truncated, three in last. Five fail and five are converted.
  const ProgramResult run =
      Host({"--mbox", empty, text, nul, PathOf("missing"), truncated, last}, Boot());
  ASSERT_EQ(run.status, 3) << run.err;
  // The remark comes as the message is made; each failure is a line of the
  // report, once.
  EXPECT_EQ(run.err, "inbox-import: " + truncated +
                         ", message 2: the file ends inside this message, in "
                         "the middle of a line; converted as it stands\n" +
                         ReportHead(5, 10, Boot(), Counted::kMessages) + "inbox-import: " + empty +
                         ": empty; no message in it\n"
                         "inbox-import: " +
                         text +
                         ": not an mbox: it does not begin with a \"From \" line\n"
                         "inbox-import: " +
                         nul +
                         ", message 1: holds NUL bytes, which would cut its text short\n"
                         "inbox-import: " +
                         PathOf("missing") +
                         ": not found\n"
                         "inbox-import: " +
                         last + ", message 2: empty message; nothing to convert\n");
  // In the order of conversion: the second message of nul, both of truncated, then the first and
  // third of last. The three copies of kSecond want the same name, so its number rises from
  // 947671200 to 947671202.
  const InboxFiles expected =
      ExpectedInbox({CrLf(kSecond), CrLf(kSecond), CrLf(cut), CrLf(kQuoting), CrLf(kSecond)});
  EXPECT_TRUE(InboxFilesOf(Boot()) == expected);
  // The cut message gets CR LF between its lines but no line end added after "mid".
  EXPECT_EQ(InboxFilesOf(Boot()).at("Cut _0").bytes, CrLf(cut));
  EXPECT_EQ(NamesOf(InboxFilesOf(Boot())),
            (std::vector<std::string>{"Ann Example _947599500", "Bob _947671200", "Bob _947671201",
                                      "Bob _947671202", "Cut _0"}));
}

TEST_F(LinuxMailFaultsTest, HelpNamesTheWaysOfReading) {
  const ProgramResult run = Host({"--help"}, Boot());
  EXPECT_EQ(run.status, 0);
  for (const char* mention : {"--crlf", "--mbox", "-r, --recursive", "\"-\"", "tmp"})
    EXPECT_NE(run.out.find(mention), std::string::npos) << mention << "\n" << run.out;
}

// An mbox of `count` messages of about 1 KiB, and one of `largeBytes`
// among them when that is not 0.
std::string ManyMessages(int count, size_t largeBytes = 0) {
  // The two lines make 48 bytes, so 22 rounds give 1056. The ">" keeps the second line from
  // starting a new message.
  std::string body;
  while (body.size() < 1024) body += "A line of the weekly report.\n>From the archive.\n";
  std::string mbox;
  for (int i = 0; i < count; ++i) {
    mbox += "From sender" + std::to_string(i) + "@x Tue Jan 11 09:05:00 2000\n";
    mbox += "From: Sender" + std::to_string(i) + " <s@x>\nSubject: report\n\n";
    // The large message sits in the middle, at index 500 of 1000, with ordinary ones before and
    // after it. Either text ends its own last line, so the line feed added next is the empty line
    // before the following "From ".
    mbox += i == count / 2 && largeBytes > 0 ? std::string(largeBytes, 'x') + "\n" : body;
    mbox += "\n";
  }
  return mbox;
}

// The host's largest resident set in KiB, as /usr/bin/time saw it.
long PeakKiB(const std::string& path) {
  // Takes the number on the last line, in case other lines come before it. The search starts ahead
  // of the final line feed: in "5124\n" it begins at index 3, finds none and reads from 0. An
  // empty file gives 0.
  const std::string text = ReadFile(path);
  const size_t start = text.rfind('\n', text.size() > 1 ? text.size() - 2 : 0);
  return std::atol(text.c_str() + (start == std::string::npos ? 0 : start + 1));
}

// The copy of the message being converted lives in a memory file, outside
// the resident set; the add-on's own text of it is inside. Whatever the
// mbox's size, the host then holds about one message besides its own
// buffers.
TEST_F(LinuxMailFaultsTest, SlowAnMboxIsReadAsAStreamInMemoryThatDoesNotGrowWithIt) {
  if (::access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/time to measure with";
  constexpr size_t kLarge = 32u << 20;
  const struct {
    const char* name;
    int count;
    size_t largeBytes;
  } mboxes[] = {{"few", 1000, 0}, {"many", 10000, 0}, {"large", 1000, kLarge}};
  std::map<std::string, long> peak;
  for (const auto& m : mboxes) {
    const std::string mbox = WriteFile(m.name, ManyMessages(m.count, m.largeBytes));
    const std::string peakFile = PathOf(std::string(m.name) + ".peak");
    // Freed memory that the address sanitizer holds back would look like
    // growth.
    std::string sanitizer = "ASAN_OPTIONS=quarantine_size_mb=0";
    // The caller's own options are kept, with this one joined on behind a colon.
    if (const char* options = std::getenv("ASAN_OPTIONS"))
      sanitizer = std::string("ASAN_OPTIONS=") + options + ":quarantine_size_mb=0";
    // The -o option sends the measured figure to a file, so that standard error holds the host's
    // report alone and can be compared whole.
    const ProgramResult run =
        Shell("exec /usr/bin/time -f %M -o \"$DIR/" + std::string(m.name) +
                  ".peak\" \"$HOST\" --boot \"$BOOT\" --mbox \"$DIR/" + m.name + "\"",
              PathOf(std::string("boot-") + m.name), {sanitizer});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, ReportHead(m.count, m.count, PathOf(std::string("boot-") + m.name),
                                  Counted::kMessages))
        << m.name;
    EXPECT_EQ(CountOf(run.out, "MAIL:status: written\n"), static_cast<size_t>(m.count)) << m.name;
    peak[m.name] = PeakKiB(peakFile);
    // A figure of 0 means nothing was measured, and the differences below would then say nothing.
    EXPECT_GT(peak[m.name], 0) << m.name;
    RecordProperty(std::string("peakKiB-") + m.name, std::to_string(peak[m.name]));
  }
  // The peaks are in KiB, so the limit is 16 MiB for ten times the messages.
  EXPECT_LT(peak["many"] - peak["few"], 16 * 1024)
      << "peak " << peak["few"] << " KiB for 1,000 messages, " << peak["many"] << " KiB for 10,000";
  // The limit is 98304 KiB, three times the large message, which leaves room for more than one
  // copy of it.
  EXPECT_LT(peak["large"] - peak["few"], static_cast<long>(3 * kLarge / 1024))
      << "peak " << peak["large"] << " KiB with a message of 32 MiB";
}

}  // namespace
