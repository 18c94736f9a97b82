// SPDX-License-Identifier: MIT
// Delivery of whole runs of the host: a run killed at any moment leaves
// only whole messages under message names, and the next run leaves nothing
// of it behind; runs into one inbox at once each deliver every message
// once, failing ones beside a healthy one included; flushing changes nothing
// that can be seen.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/SidecarLayout.h"
#include "tests/support/AttributeReading.h"
#include "tests/support/CommandLineReading.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/Folders.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

using Attributes = std::map<std::string, std::string>;

// What a whole message is: its text, its name before the time, and its
// attributes but "MAIL:when", which follows the name.
struct WholeMessage {
  std::string namePart;
  Attributes attributes;
  bool hasSidecar = false;
};

// The whole messages of a clean run, by text.
using Reference = std::multimap<std::string, WholeMessage>;

std::string NamePart(const std::string& fileName) {
  return fileName.substr(0, fileName.rfind('_'));
}

int32_t TimeOf(const std::string& fileName) {
  return static_cast<int32_t>(std::strtol(fileName.c_str() + fileName.rfind('_') + 1, nullptr, 10));
}

// Checks that every file under a message name in the inbox is a whole
// message of the reference: the text of one, with its name and every one
// of its attributes, "MAIL:when" that of its name. Returns the texts.
std::vector<std::string> ExpectWholeMessages(const std::string& inbox, const Reference& reference) {
  std::vector<std::string> texts;
  for (const std::string& name : FolderEntries(inbox)) {
    const std::string path = inbox + "/" + name;
    struct stat st;
    EXPECT_TRUE(::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) << name;
    const std::string text = ReadFile(path);
    const auto found = reference.find(text);
    if (found == reference.end()) {
      ADD_FAILURE() << name << ": a text of " << text.size() << " bytes that no message has";
      continue;
    }
    Attributes attributes = LayerAttributes(path);
    EXPECT_EQ(attributes["MAIL:when"], StoredValue("TIME", Int32Bytes(TimeOf(name)))) << name;
    attributes.erase("MAIL:when");
    EXPECT_EQ(NamePart(name), found->second.namePart) << name;
    EXPECT_TRUE(attributes == found->second.attributes) << name << " lacks attributes";
    texts.push_back(text);
  }
  return texts;
}

// Checks that the inbox holds nothing but message files and the sidecar,
// and that the sidecar holds a folder for each message that has values
// there and for nothing else.
void ExpectNothingLeftBehind(const std::string& inbox, const Reference& reference) {
  const std::vector<std::string> hidden = FolderEntries(inbox, HiddenEntries::kOnly);
  EXPECT_TRUE(hidden.empty() || hidden == std::vector<std::string>{kSidecarFolderName})
      << hidden.size() << " hidden entries, the first " << hidden.front();
  std::vector<std::string> withSidecar;
  for (const std::string& name : FolderEntries(inbox)) {
    const auto found = reference.find(ReadFile(inbox + "/" + name));
    if (found != reference.end() && found->second.hasSidecar) withSidecar.push_back(name);
  }
  EXPECT_EQ(FolderEntries(inbox + "/" + kSidecarFolderName, HiddenEntries::kListed), withSidecar);
  // Nor does any of them still bear the mark of a file not named yet.
  for (const std::string& name : withSidecar)
    EXPECT_FALSE(PathExists(inbox + "/" + SidecarFolderOf(name) + "/%pending")) << name;
}

// A host run started and not waited for.
class StartedRun {
 public:
  // Runs the arguments with standard output to `out` ("/dev/null" to
  // drop it) and standard error to `err`.
  StartedRun(const std::vector<std::string>& arguments, const std::string& out,
             const std::string& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ArgumentVector argv(arguments);
    fflush(stdout);
    if (posix_spawn(&pid_, argv.Data()[0], &actions, nullptr, argv.Data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~StartedRun() {
    if (pid_ > 0) Wait();
  }
  StartedRun(const StartedRun&) = delete;
  StartedRun& operator=(const StartedRun&) = delete;

  void Kill() const {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  // The exit status, 128 + the signal for a killed run.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
};

class DeliveryTest : public TempFolderTest {
 protected:
  // A selection of messages as runs meet them: senders of their own, one
  // sender without a date many times (one name and time for all), To and
  // Cc lists no extended attribute holds (values in the sidecar), and
  // texts long enough for a run to be stopped in the middle of one.
  std::vector<std::string> MakeSelection() {
    std::vector<std::string> paths;
    std::string report;
    while (report.size() < (1u << 20)) report += "A line of the weekly report, long and dull.\r\n";
    for (int i = 0; i < 40; ++i) {
      const std::string sender = i % 4 == 0 ? "Same" : "Sender" + std::to_string(i);
      std::string text = "From: " + sender + " <s" + std::to_string(i) + "@home>\r\n";
      const bool longTo = i % 5 == 1 || i % 8 == 0;
      text += "To: " + (longTo ? std::string(70000, 't') : std::string("Friend <friend>")) + "\r\n";
      if (i % 7 == 3) text += "Cc: " + std::string(70000, 'c') + "\r\n";
      text += "Subject: Note " + std::to_string(i) + "\r\n";
      if (sender != "Same") text += "Date: Tue, 11 Jan 2000 09:05:00 -0500\r\n";
      text += "\r\n" + (i % 10 == 9 ? report : std::string("See you.\r\n"));
      paths.push_back(WriteFile("message" + std::to_string(i) + ".eml", text));
    }
    return paths;
  }

  std::vector<std::string> HostRun(const std::string& boot, const std::vector<std::string>& paths,
                                   const std::vector<std::string>& options = {}) const {
    std::vector<std::string> arguments = {HOST_PROGRAM, "--boot", boot};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    return arguments;
  }

  // The whole messages a clean run makes of the selection, and the time it
  // takes.
  Reference CleanRun(const std::vector<std::string>& paths, std::chrono::microseconds* took) {
    const std::string boot = PathOf("reference-boot");
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult run = RunProgram(HostRun(boot, paths));
    if (took != nullptr)
      *took = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - start);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("Could not"), std::string::npos);
    const std::string inbox = boot + "/home/mail/in";
    Reference reference;
    for (const std::string& name : FolderEntries(inbox)) {
      WholeMessage whole;
      whole.namePart = NamePart(name);
      whole.attributes = LayerAttributes(inbox + "/" + name);
      whole.attributes.erase("MAIL:when");
      whole.hasSidecar = PathExists(inbox + "/" + SidecarFolderOf(name));
      reference.emplace(ReadFile(inbox + "/" + name), whole);
    }
    EXPECT_EQ(reference.size(), paths.size());
    return reference;
  }

  // Checks that the inbox holds each message of the reference `copies`
  // times, each whole, and nothing else.
  void ExpectEachMessage(int copies, const Reference& reference) {
    std::vector<std::string> texts = ExpectWholeMessages(Inbox(), reference);
    std::vector<std::string> expected;
    for (const auto& [text, whole] : reference)
      for (int i = 0; i < copies; ++i) expected.push_back(text);
    std::sort(texts.begin(), texts.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(texts == expected) << texts.size() << " messages for " << expected.size();
    ExpectNothingLeftBehind(Inbox(), reference);
  }
};

TEST_F(DeliveryTest, SlowRunKilledAtAnyMomentLeavesOnlyWholeMessagesAndTheNextClearsTheRest) {
  const std::vector<std::string> paths = MakeSelection();
  std::chrono::microseconds took{};
  const Reference reference = CleanRun(paths, &took);
  // A few seconds in all, whatever a run takes here.
  const long runMicros = std::max<long>(took.count(), 1000);
  const int kills = static_cast<int>(std::clamp<long>(3000000 / runMicros, 5, 40));
  std::mt19937 random(20000111);
  std::uniform_int_distribution<long> moment(0, runMicros);
  for (int i = 0; i < kills; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    {
      StartedRun run(HostRun(Boot(), paths), "/dev/null", PathOf("err"));
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      run.Kill();
      run.Wait();
    }
    ExpectWholeMessages(Inbox(), reference);
  }
  // The next run delivers its own and clears what the killed ones left.
  const size_t before = FolderEntries(Inbox()).size();
  const ProgramResult next = RunProgram(HostRun(Boot(), paths));
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.out.find("Could not"), std::string::npos);
  EXPECT_EQ(FolderEntries(Inbox()).size(), before + paths.size());
  ExpectWholeMessages(Inbox(), reference);
  ExpectNothingLeftBehind(Inbox(), reference);
}

TEST_F(DeliveryTest, MessagesNamedLikeLeftoversAreNotClearedByTheNextRun) {
  std::vector<std::string> paths;
  for (const std::string sender : {".%unnamed-x", ".%unnamed-1-2-3", ".%unnamed-4-5-"}) {
    paths.push_back(WriteFile("m" + std::to_string(paths.size()),
                              "From: " + sender + " <s@home>\r\nSubject: Note\r\n\r\nHi.\r\n"));
  }
  ASSERT_EQ(ConvertFiles(paths).find("Could not"), std::string::npos);
  const std::vector<std::string> names = {".%unnamed-1-2-3 _0", ".%unnamed-4-5- _0",
                                          ".%unnamed-x _0"};
  ASSERT_EQ(FolderEntries(Inbox(), HiddenEntries::kOnly), names);
  // Another program's first file in the inbox sweeps it.
  const ProgramResult next = RunProgram(HostRun(Boot(), {paths[0]}, {"-q"}));
  ASSERT_EQ(next.status, 0) << next.err;
  std::vector<std::string> after = names;
  after.push_back(".%unnamed-x _1");
  EXPECT_EQ(FolderEntries(Inbox(), HiddenEntries::kOnly), after);
}

TEST_F(DeliveryTest, APendingMarkLeftAfterTheNamingIsClearedByTheNextRun) {
  const std::string text =
      "From: Ann <a@home>\r\nTo: " + std::string(70000, 't') + "\r\nSubject: Note\r\n\r\nHi.\r\n";
  const std::string path = WriteFile("m.eml", text);
  ASSERT_EQ(ConvertFiles({path}).find("Could not"), std::string::npos);
  // As a run stopped just after the file got its name leaves it.
  const std::string mark = Inbox() + "/" + SidecarFolderOf("Ann _0") + "/%pending";
  ASSERT_TRUE(PathExists(Inbox() + "/" + SidecarFolderOf("Ann _0")));
  const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const ProgramResult next = RunProgram(HostRun(Boot(), {path}, {"-q"}));
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_FALSE(PathExists(mark));
  EXPECT_EQ(LayerAttributes(Inbox() + "/Ann _0")["MAIL:to"],
            StoredValue("CSTR", std::string(70000, 't') + '\0'));
}

TEST_F(DeliveryTest, RunsIntoOneInboxAtOnceEachDeliverEveryMessageOnce) {
  const std::vector<std::string> paths = MakeSelection();
  const Reference reference = CleanRun(paths, nullptr);
  constexpr int kRuns = 3;
  {
    std::vector<std::unique_ptr<StartedRun>> runs;
    for (int i = 0; i < kRuns; ++i) {
      const std::string label = "run" + std::to_string(i);
      runs.push_back(std::make_unique<StartedRun>(HostRun(Boot(), paths), PathOf(label + ".out"),
                                                  PathOf(label + ".err")));
    }
    for (std::unique_ptr<StartedRun>& run : runs) EXPECT_EQ(run->Wait(), 0);
  }
  for (int i = 0; i < kRuns; ++i) {
    const std::string trace = ReadFile(PathOf("run" + std::to_string(i) + ".out"));
    EXPECT_EQ(trace.find("failed"), std::string::npos) << i;
    EXPECT_EQ(trace.find("Could not"), std::string::npos) << i;
  }
  ExpectEachMessage(kRuns, reference);
}

// Where the file system makes no file without a name and its renames
// cannot refuse to replace (as on NFS), names and sidecar folders are taken
// the slower way; runs at once still each deliver every message once. The
// runs are this process's own children, each with the fault wrapper that
// stages such a file system.
TEST_F(DeliveryTest, RunsAtOnceWhereRenamesCannotRefuseToReplaceEachDeliverEveryMessage) {
  constexpr int kRuns = 6;
  constexpr int kMessages = 150;
  // One sender without a date: one name and time for all, each with a To
  // list no extended attribute holds.
  const std::string text = "From: Same <s@home>\r\nTo: " + std::string(70000, 't') +
                           "\r\nSubject: Note\r\n\r\nSee you.\r\n";
  const std::vector<std::string> paths(kMessages, WriteFile("same.eml", text));
  int barrier[2];
  ASSERT_EQ(::pipe(barrier), 0);
  std::vector<pid_t> runs;
  for (int i = 0; i < kRuns; ++i) {
    fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(barrier[1]);
      char go;
      (void)::read(barrier[0], &go, 1);  // all start together, at its closing
      FaultyFileSystem faults;
      faults.Fail(Fault(Call::kOpen, EINVAL).Always().WithFlags(O_TMPFILE));
      faults.Fail(Fault(Call::kRename, EINVAL).Always().WithFlags(RENAME_NOREPLACE));
      const std::string trace = ConvertFiles(paths);
      ::_exit(trace.find("Could not") == std::string::npos &&
                      trace.find("failed") == std::string::npos
                  ? 0
                  : 1);
    }
    runs.push_back(pid);
  }
  ::close(barrier[0]);
  ::close(barrier[1]);
  for (const pid_t pid : runs) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a run failed a message";
  }
  const std::vector<std::string> names = FolderEntries(Inbox());
  EXPECT_EQ(names.size(), static_cast<size_t>(kRuns * kMessages));
  for (const std::string& name : names) {
    EXPECT_EQ(ReadFile(Inbox() + "/" + name), text) << name;
    EXPECT_EQ(LayerAttributes(Inbox() + "/" + name)["MAIL:to"],
              StoredValue("CSTR", std::string(70000, 't') + '\0'))
        << name;
  }
  EXPECT_TRUE(FolderEntries(Inbox(), HiddenEntries::kOnly) ==
              std::vector<std::string>{kSidecarFolderName});
}

TEST_F(DeliveryTest, FailingRunsBesideAHealthyOneBreakNoneOfItsMessages) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is not installed";
  const std::vector<std::string> paths = MakeSelection();
  const Reference reference = CleanRun(paths, nullptr);
  {
    std::vector<std::unique_ptr<StartedRun>> runs;
    // Files of one byte at most: every text and every sidecar value fails
    // to be written (the signal for it ignored, so that writes fail
    // instead), every message fails, and each is cleared by its run.
    for (int i = 0; i < 8; ++i) {
      std::vector<std::string> arguments = {
          "/bin/sh", "-c", "trap '' XFSZ; exec \"$@\"", "sh", "/usr/bin/prlimit", "--fsize=1"};
      const std::vector<std::string> host = HostRun(Boot(), paths);
      arguments.insert(arguments.end(), host.begin(), host.end());
      runs.push_back(std::make_unique<StartedRun>(arguments, "/dev/null",
                                                  PathOf("failing" + std::to_string(i) + ".err")));
    }
    runs.push_back(
        std::make_unique<StartedRun>(HostRun(Boot(), paths), PathOf("healthy.out"), PathOf("err")));
    // The failing runs say so in their exit status; the healthy one converts all.
    for (size_t i = 0; i + 1 < runs.size(); ++i)
      EXPECT_EQ(runs[i]->Wait(), 3) << "failing run " << i;
    EXPECT_EQ(runs.back()->Wait(), 0) << "the healthy run";
  }
  const std::string trace = ReadFile(PathOf("healthy.out"));
  EXPECT_EQ(trace.find("failed"), std::string::npos);
  EXPECT_EQ(trace.find("Could not"), std::string::npos);
  ExpectEachMessage(1, reference);
}

TEST_F(DeliveryTest, FlushingChangesNothingThatCanBeSeenWhateverTheBatch) {
  const std::vector<std::string> paths = MakeSelection();
  const ProgramResult plain = RunProgram(HostRun(PathOf("plain-boot"), paths, {"--no-sync"}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string plainInbox = PathOf("plain-boot") + "/home/mail/in";
  // The batches are as large as the limit of open files lets them be: a
  // low limit makes batches of three messages, the default one a single
  // batch for the whole selection.
  std::vector<std::string> small = {"/bin/sh", "-c", "ulimit -n 160 && exec \"$@\"", "sh"};
  const std::vector<std::string> host = HostRun(PathOf("small-boot"), paths, {"--sync"});
  small.insert(small.end(), host.begin(), host.end());
  const struct {
    const char* label;
    std::vector<std::string> run;
    std::string inbox;
  } cases[] = {
      {"one batch", HostRun(Boot(), paths, {"--sync"}), Inbox()},
      {"batches of three", small, PathOf("small-boot") + "/home/mail/in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ProgramResult synced = RunProgram(c.run);
    ASSERT_EQ(synced.status, 0) << synced.err;
    EXPECT_TRUE(synced.out == plain.out) << "the trace differs";
    EXPECT_NE(synced.err.find("40 of 40 converted"), std::string::npos) << synced.err;
    ASSERT_EQ(FolderEntries(c.inbox), FolderEntries(plainInbox));
    for (const std::string& name : FolderEntries(c.inbox)) {
      EXPECT_TRUE(ReadFile(c.inbox + "/" + name) == ReadFile(plainInbox + "/" + name)) << name;
      EXPECT_EQ(LayerAttributes(c.inbox + "/" + name), LayerAttributes(plainInbox + "/" + name))
          << name;
    }
  }
  const ProgramResult help = RunProgram({HOST_PROGRAM, "--help"});
  EXPECT_NE(help.out.find("--sync"), std::string::npos);
  EXPECT_NE(help.out.find("--no-sync"), std::string::npos);
}

}  // namespace
