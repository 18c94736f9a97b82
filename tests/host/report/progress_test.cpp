// SPDX-License-Identifier: MIT
// The progress line: its text, how often it is drawn, and the host's line
// on a terminal (a pseudo-terminal here), in a file when forced, and
// nowhere in a pipe.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/report/NumberText.h"
#include "host/report/ProgressLine.h"
#include "tests/support/CommandLineReading.h"
#include "tests/support/MessageText.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the progress display at three levels. The first tests compare the number and state
// formatters with tables of exact strings. The next ones drive a ProgressLine on a temporary file,
// with a clock that moves only when the test moves it, and read the file back after each step. The
// last ones run the real host on 300 small messages, on a pseudo-terminal or through RunProgram,
// and search the captured bytes for carriage returns and erase sequences. INT64_MIN is among the
// numbers because its magnitude does not fit in an int64_t, so plain negation would overflow.
TEST(GroupedNumberTest, ThousandsAreSeparatedByCommas) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {4998, "4,998"},
      {-1234567, "-1,234,567"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.value), c.text) << c.value;
}

// In the first case 1,234 files in 1.5 s are 822.7 a second, shown as 823, and the 3,766 left take
// 4.6 s, shown as 0:05. With nothing done yet, or no total, there is no time left to tell. 99,999
// files at one a second give 27:46:39, the form with hours. A share is cut down, not rounded
// (0.375 gives 37%), and held at 100% when it is above 1.
TEST(ProgressTextTest, FilesRatesAndTime) {
  const struct {
    ProgressState state;
    const char* text;
  } cases[] = {
      {{1234, 5000, 3 << 20, 1.5, false, std::nullopt},
       "1,234 of 5,000 files  823 msg/s  2.0 MiB/s  0:05 left"},
      {{1234, std::nullopt, 3 << 20, 1.5, false, std::nullopt},
       "1,234 files  823 msg/s  2.0 MiB/s"},
      {{0, 10, 0, 0.1, false, std::nullopt}, "0 of 10 files  0 msg/s  0.0 MiB/s"},
      {{1, 100000, 1 << 10, 1, false, std::nullopt},
       "1 of 100,000 files  1 msg/s  0.0 MiB/s  27:46:39 left"},
      {{10, 10, 0, 0, true, std::nullopt}, "10 of 10 files  0 msg/s  0.0 MiB/s  0:00 in all"},
      {{5000, 5000, 100 << 20, 62.4, true, std::nullopt},
       "5,000 of 5,000 files  80 msg/s  1.6 MiB/s  1:02 in all"},
      // The messages of an mbox: no total, the share of the mbox read.
      {{1234, std::nullopt, 3 << 20, 1.5, false, 0.375, true},
       "1,234 messages  37% of the mbox  823 msg/s  2.0 MiB/s"},
      {{7, std::nullopt, 0, 0, false, 1.0, true},
       "7 messages  100% of the mbox  0 msg/s  0.0 MiB/s"},
      {{7, std::nullopt, 0, 0, false, 1.5, true},
       "7 messages  100% of the mbox  0 msg/s  0.0 MiB/s"},
      {{7, 7, 0, 0, true, 1.0, true}, "7 of 7 messages  0 msg/s  0.0 MiB/s  0:00 in all"},
      {{3, 5, 0, 0, false, std::nullopt, true}, "3 of 5 messages  0 msg/s  0.0 MiB/s"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressText(c.state), c.text) << c.text;
}

// Reads the whole stream from its start. The read ends at end of file, which is where the next
// write has to go, and C lets output follow input directly only after end of file was met; so a
// ProgressLine can go on drawing after a call.
std::string Contents(FILE* stream) {
  fflush(stream);
  rewind(stream);
  std::string text;
  char block[4096];
  size_t got;
  while ((got = fread(block, 1, sizeof(block), stream)) > 0) text.append(block, got);
  return text;
}

// The time the lines of these tests read: moved on by the test alone, so
// that a busy machine pausing the test between two updates changes nothing.
ProgressLine::Clock::time_point testTime;
// The time is a global because the line is given a plain function's address, which can carry no
// state; each test therefore sets it back before it makes its line.
ProgressLine::Clock::time_point TestTime() { return testTime; }

TEST(ProgressLineTest, DrawnAtMostTenTimesASecondAndLastWhenFinished) {
  using std::chrono::milliseconds;
  FILE* stream = tmpfile();
  ASSERT_NE(stream, nullptr);
  testTime = ProgressLine::Clock::time_point();
  {
    ProgressLine line(stream, ProgressLine::Drawing::kStream, 3000, &TestTime);
    // A thousand updates at the very moment the line was made: the number of calls must not bring
    // on a drawing, only the time passed.
    for (int i = 0; i < 1000; ++i) line.Update(i, i);
    testTime += milliseconds(99);
    line.Update(999, 999);
    EXPECT_EQ(Contents(stream), "") << "nothing in the first tenth of a second";
    testTime += milliseconds(1);
    // Exactly 100 ms have passed, so the first of these updates, 1,000, is drawn; the other 999
    // come at the same instant and are held back.
    for (int i = 1000; i < 2000; ++i) line.Update(i, i);
    testTime += milliseconds(99);
    // 199 ms after the start but 99 ms after the drawing: the pace counts from the last state
    // drawn.
    line.Update(1999, 1999);
    const std::string once = Contents(stream);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the state.
    EXPECT_EQ(once.rfind("\r1,000 of 3,000 files  ", 0), 0u) << once;
    EXPECT_EQ(once.find('\r', 1), std::string::npos) << "drawn once: " << once;
    testTime += milliseconds(1);
    line.Update(2000, 2000);
    const std::string twice = Contents(stream);
    EXPECT_NE(twice.find("\r2,000 of 3,000 files  ", 1), std::string::npos)
        << "drawn again a tenth of a second after: " << twice;
    line.Clear();  // in a file: the line is ended, so what follows starts a line of its own
    line.Finish(3000, 3000);
  }
  // Read after the block, so whatever the line writes up to its destruction is included.
  const std::string all = Contents(stream);
  fclose(stream);
  const size_t last = all.rfind('\r');
  ASSERT_NE(last, std::string::npos);
  // 22 is the length of the expected text, with the carriage return and the space after "files".
  EXPECT_EQ(all.substr(last, 22), "\r3,000 of 3,000 files ") << all;
  EXPECT_NE(all.find("\n\r3,000"), std::string::npos) << all;
  EXPECT_EQ(all.substr(all.size() - 8), " in all\n") << all;
}

TEST(ProgressLineTest, NothingWhenNotShown) {
  FILE* stream = tmpfile();
  ASSERT_NE(stream, nullptr);
  testTime = ProgressLine::Clock::time_point();
  {
    ProgressLine line(stream, ProgressLine::Drawing::kNone, 3, &TestTime);
    // More than a tenth of a second, so a drawing would be due: the empty file comes from kNone
    // and not from the pace.
    testTime += std::chrono::milliseconds(110);
    line.Update(1, 1);
    line.Clear();
    line.Finish(3, 3);
  }
  EXPECT_EQ(Contents(stream), "");
  fclose(stream);
}

std::string Message(int i) {
  return MessageText({{"From", "Sender" + std::to_string(i) + " <s@home>"}, {"Subject", "hi"}},
                     "Hello.\r\n");
}

class HostProgressTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::string list;
    for (int i = 0; i < kFiles; ++i)
      list += WriteFile("m" + std::to_string(i) + ".eml", Message(i)) + "\n";
    WriteFile("list", list);
  }

  // Runs the host on the list with standard error (and the trace, unless
  // -q) on a pseudo-terminal; returns what the terminal showed, after
  // `*status`.
  std::string OnTerminal(const std::vector<std::string>& options, int* status) {
    std::vector<std::string> arguments = {HOST_PROGRAM, "--boot", Boot(), "--files-from",
                                          PathOf("list")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ArgumentVector argv(arguments);
    // 24 rows and 100 columns; the two zeros are the size in pixels, left unset.
    struct winsize size = {24, 100, 0, 0};
    int terminal = -1;
    fflush(stdout);
    // The child gets the pseudo-terminal as its standard input, output and error, so all it writes
    // arrives at `terminal` in the order written.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
      // execv returns only when it fails. _exit then ends the child without running the exit
      // handlers or flushing the stdio buffers it copied from the test process.
      execv(argv.Data()[0], argv.Data());
      _exit(127);
    }
    // The output is read to its end before waitpid: a child that fills the terminal's buffer
    // blocks until someone reads, so waiting first could hang both.
    std::string shown;
    // Without a child `*status` is left alone; the callers set it to -1 beforehand, so their check
    // for 0 fails.
    if (child < 0) return shown;
    char block[4096];
    ssize_t got;
    // A terminal whose program has ended reads as an error (EIO).
    while ((got = read(terminal, block, sizeof(block))) > 0) shown.append(block, got);
    close(terminal);
    int wait = 0;
    waitpid(child, &wait, 0);
    *status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return shown;
  }

  static constexpr int kFiles = 300;
};

TEST_F(HostProgressTest, OnATerminalTheLineIsRedrawnInPlaceAndTheReportFollows) {
  int status = -1;
  const std::string shown = OnTerminal({"-q"}, &status);
  EXPECT_EQ(status, 0) << shown;
  // The terminal turns each newline into a carriage return and a newline.
  const std::string last = "\r300 of 300 files  ";
  const size_t lastAt = shown.rfind(last);
  ASSERT_NE(lastAt, std::string::npos) << shown;
  // The final state is longer or shorter than the one before it, so it ends with an erase to the
  // end of the line. The text searched for is 12 characters, which is what is skipped below to
  // reach the report.
  const size_t end = shown.find(" in all\033[K\r\n", lastAt);
  ASSERT_NE(end, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(end + 12), "inbox-import: 300 of 300 converted into " + Inbox() + "\r\n");
}

TEST_F(HostProgressTest, NoProgressOnATerminalWhenSoAsked) {
  int status = -1;
  const std::string shown = OnTerminal({"-q", "--no-progress"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown, "inbox-import: 300 of 300 converted into " + Inbox() + "\r\n");
}

TEST_F(HostProgressTest, TheTraceOnTheSameTerminalNeverRunsIntoTheLine) {
  int status = -1;
  const std::string shown = OnTerminal({}, &status);
  EXPECT_EQ(status, 0);
  // Each state drawn is taken away again before the trace goes on.
  for (size_t at = shown.find(" files  "); at != std::string::npos;
       at = shown.find(" files  ", at + 1)) {
    const size_t cleared = shown.find("\033[K", at);
    ASSERT_NE(cleared, std::string::npos);
    // The erase sequence is 3 characters long. After it comes either a return and a second erase,
    // which empties the line for the trace, or the line's end after the final state.
    const std::string after = shown.substr(cleared + 3, 4);
    EXPECT_TRUE(after == "\r\033[K" || after.rfind("\r\n", 0) == 0)
        << "a state followed by " << ::testing::PrintToString(after);
  }
  EXPECT_NE(shown.find("Finished\r\n\r300 of 300 files"), std::string::npos);
}

TEST_F(HostProgressTest, ForcedIntoAFileAndNoneInAPipeUnlessForced) {
  const auto started = std::chrono::steady_clock::now();
  const ProgramResult forced = RunProgram(
      {HOST_PROGRAM, "--boot", Boot(), "-q", "--progress", "--files-from", PathOf("list")});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(forced.status, 0);
  const std::string report = "inbox-import: 300 of 300 converted into " + Inbox() + "\n";
  // Keeps the subtractions below from wrapping round when the output is shorter than the report.
  ASSERT_GT(forced.err.size(), report.size());
  EXPECT_EQ(forced.err.substr(forced.err.size() - report.size()), report);
  const std::string line = forced.err.substr(0, forced.err.size() - report.size());
  EXPECT_EQ(line.rfind("\r", 0), 0u) << line;
  EXPECT_EQ(line.find('\033'), std::string::npos) << "no terminal controls in a file";
  size_t states = 0;
  for (const char c : line) states += c == '\r';
  // Each state starts with one carriage return. Ten a second are allowed, plus one for the
  // fraction cut off and one for the final state: a run of 0.25 s may show 2 + 2 = 4. The time
  // measured includes the program's start, so it can only loosen the limit.
  EXPECT_LE(states, static_cast<size_t>(seconds * 10) + 2) << line;
  EXPECT_NE(line.find("\r300 of 300 files  "), std::string::npos) << line;

  // The boot folder is a new one, so the host first tells that it made the inbox; the exact
  // comparison leaves no room for a progress state.
  const ProgramResult plain =
      RunProgram({HOST_PROGRAM, "--boot", PathOf("other"), "-q", "--files-from", PathOf("list")});
  EXPECT_EQ(plain.err, "inbox-import: created the inbox folder " + PathOf("other") +
                           "/home/mail/in\ninbox-import: 300 of 300 converted into " +
                           PathOf("other") + "/home/mail/in\n");
}

}  // namespace
