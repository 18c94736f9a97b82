// SPDX-License-Identifier: MIT
// The report the host writes at the end of a run: for each kind of file
// that cannot be converted, the line that names it and the reason, beside
// a message that is converted; the count, the exit status, and the order
// of the lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/report/RunReport.h"
#include "tests/support/MessageText.h"
#include "tests/support/TestSupport.h"

namespace {

// A message of about `bytes` bytes of text.
std::string LargeMessage(const std::string& sender, size_t bytes) {
  std::string body;
  const std::string line(78, 'x');
  while (body.size() < bytes) body += line + "\r\n";
  return MessageFromSender(sender, body);
}

const std::string kFolderHint =
    "inbox-import: 1 folder was named, which the add-on cannot convert; -r converts the files "
    "under it\n";

bool Executable(const char* path) { return ::access(path, X_OK) == 0; }

#ifdef __SANITIZE_ADDRESS__
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

class ReportTest : public TempFolderTest {
 protected:
  // Runs the host with `prefix` before it (a limit, say), quietly, on the
  // items into `boot`.
  ProgramResult RunHost(const std::vector<std::string>& prefix, const std::string& boot,
                        const std::vector<std::string>& items) const {
    std::vector<std::string> command = prefix;
    command.insert(command.end(), {HOST_PROGRAM, "--boot", boot, "-q"});
    command.insert(command.end(), items.begin(), items.end());
    return RunProgram(command);
  }

  static std::string CountLine(int converted, int total, const std::string& boot) {
    return "inbox-import: " + std::to_string(converted) + " of " + std::to_string(total) +
           " converted into " + boot + "/home/mail/in\n";
  }

  // A tmpfs for a boot folder, with its inbox made. "" when none can be
  // mounted here.
  std::string TmpfsBoot(size_t bytes, const std::string& options = "") {
    tmpfs_ = std::make_unique<ScopedTmpfs>(Folder(), bytes, options);
    if (!tmpfs_->Mounted()) return "";
    const std::string boot = tmpfs_->Path();
    return MakeInboxIn(boot) ? boot : "";
  }

  // The inodes free on the file system of `path`; -1 when unknown.
  static long long FreeInodes(const std::string& path) {
    struct statvfs volume;
    return ::statvfs(path.c_str(), &volume) == 0 ? static_cast<long long>(volume.f_favail) : -1;
  }

  // Takes every free inode of the tmpfs but what one conversion of
  // `message` takes (tmpfs counts attribute bytes against the inodes too),
  // measured by converting it once into a scratch inbox there.
  bool LeaveInodesForOne(const std::string& boot, const std::string& message) const {
    const std::string scratch = boot + "/scratch";
    if (::mkdir(scratch.c_str(), 0755) != 0 || !MakeInboxIn(scratch)) return false;
    const long long before = FreeInodes(boot);
    if (RunHost({}, scratch, {message}).status != 0) return false;
    const long long taken = before - FreeInodes(boot);
    const std::string filler = boot + "/filler";
    if (taken <= 0 || ::mkdir(filler.c_str(), 0755) != 0) return false;
    long long made = 0;
    for (;; ++made) {
      const int fd =
          ::open((filler + "/" + std::to_string(made)).c_str(), O_CREAT | O_WRONLY, 0600);
      if (fd < 0) break;
      ::close(fd);
    }
    if (errno != ENOSPC || made < taken) return false;
    for (long long i = 0; i < taken; ++i)
      if (::unlink((filler + "/" + std::to_string(i)).c_str()) != 0) return false;
    return true;
  }

  std::unique_ptr<ScopedTmpfs> tmpfs_;
};

class ReportCasesTest : public ReportTest {
 public:
  // Exposed to the table's makers.
  using ReportTest::LeaveInodesForOne;
  using ReportTest::TmpfsBoot;
  using TempFolderTest::PathOf;
  using TempFolderTest::WriteFile;
};

// One kind of file that is not converted. The host converts a message
// first and then meets the item, which the report names with the reason.
struct FailureCase {
  const char* kind;
  // Makes the item in the test's folder and returns its path; "" with
  // `*skip` set when it cannot be had here. May set `*boot` (a boot folder
  // of its own) and `*prefix` (what the host runs under).
  std::function<std::string(ReportCasesTest&, std::string* boot, std::vector<std::string>* prefix,
                            std::string* skip)>
      make;
  std::string reason;
};

TEST_F(ReportCasesTest, EachKindOfFailureHasItsLine) {
  const bool root = ::geteuid() == 0;
  const FailureCase cases[] = {
      {"missing", [](ReportCasesTest& t, auto*, auto*, auto*) { return t.PathOf("missing.eml"); },
       "not found"},
      {"a folder",
       [](ReportCasesTest& t, auto*, auto*, auto*) {
         const std::string path = t.PathOf("folder");
         return ::mkdir(path.c_str(), 0755) == 0 ? path : "";
       },
       "a folder"},
      {"/dev/null", [](ReportCasesTest&, auto*, auto*, auto*) { return std::string("/dev/null"); },
       "not a regular file"},
      {"a FIFO",
       [](ReportCasesTest& t, auto*, auto*, auto*) {
         const std::string path = t.PathOf("pipe");
         return ::mkfifo(path.c_str(), 0644) == 0 ? path : "";
       },
       "not a regular file"},
      {"unreadable",
       [root](ReportCasesTest& t, auto*, std::vector<std::string>* prefix, std::string* skip) {
         const std::string path = t.WriteFile("secret.eml", MessageFromSender("Secret"));
         ::chmod(path.c_str(), 0);
         if (root) {
           // Root reads any file; without the two capabilities that let
           // it, its own file of mode 000 is closed to it as to anyone.
           if (!Executable("/usr/bin/setpriv")) {
             *skip = "root reads every file, and there is no setpriv to drop that right";
             return std::string();
           }
           *prefix = {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
         }
         return path;
       },
       "permission denied"},
      {"too large (a sparse file over 2 GiB)",
       [](ReportCasesTest& t, auto*, auto*, auto*) {
         const std::string path = t.WriteFile("huge.eml", MessageFromSender("Huge"));
         return ::truncate(path.c_str(), off_t{3} << 30) == 0 ? path : "";
       },
       "too large"},
      {"not enough memory",
       [](ReportCasesTest& t, auto*, std::vector<std::string>* prefix, std::string* skip) {
         if (kUnderAddressSanitizer) {
           *skip = "the address sanitizer cannot run in a limited address space";
           return std::string();
         }
         const std::string path = t.WriteFile("big.eml", MessageFromSender("Big"));
         *prefix = {"/bin/sh", "-c", "ulimit -v 262144 && exec \"$@\"", "sh"};  // 256 MiB
         return ::truncate(path.c_str(), off_t{512} << 20) == 0 ? path : "";
       },
       "not enough memory"},
      {"no free inodes",
       [](ReportCasesTest& t, std::string* boot, auto*, std::string* skip) {
         *boot = t.TmpfsBoot(1 << 20, "nr_inodes=64");
         if (boot->empty()) {
           *skip = "no tmpfs could be mounted here";
           return std::string();
         }
         const std::string good = t.PathOf("good.eml");
         return t.LeaveInodesForOne(*boot, good)
                    ? t.WriteFile("second.eml", MessageFromSender("Second"))
                    : std::string();
       },
       "could not be created: no free inodes"},
      {"a full disk",
       [](ReportCasesTest& t, std::string* boot, auto*, std::string* skip) {
         *boot = t.TmpfsBoot(1 << 20);
         if (boot->empty()) *skip = "no tmpfs could be mounted here";
         return t.WriteFile("large.eml", LargeMessage("Large", 2 << 20));
       },
       "could not be written: no space left on device"},
      {"the file size limit",
       [](ReportCasesTest& t, auto*, std::vector<std::string>* prefix, auto*) {
         *prefix = {"/bin/sh", "-c", "ulimit -f 16 && exec \"$@\"", "sh"};  // 16 KiB
         return t.WriteFile("long.eml", LargeMessage("Long", 64 << 10));
       },
       "could not be written: larger than the file size limit"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string boot = Boot(), skip;
    std::vector<std::string> prefix;
    const std::string good = WriteFile("good.eml", MessageFromSender("Good"));
    const std::string item = c.make(*this, &boot, &prefix, &skip);
    if (!skip.empty()) {
      std::printf("[   SKIP   ] %s: %s\n", c.kind, skip.c_str());
      continue;
    }
    ASSERT_FALSE(item.empty()) << "the item could not be made";
    const ProgramResult run = RunHost(prefix, boot, {good, item});
    EXPECT_EQ(run.status, 3) << run.err;
    // After the report, a folder gets the hint of -r.
    const std::string hint = std::string(c.kind) == "a folder" ? kFolderHint : "";
    EXPECT_EQ(run.err,
              CountLine(1, 2, boot) + "inbox-import: " + item + ": " + c.reason + "\n" + hint);
    tmpfs_.reset();
  }
}

TEST_F(ReportTest, TooManyOpenFilesWhereTheInboxFileIsCreated) {
  if (kUnderAddressSanitizer)
    GTEST_SKIP() << "the sanitizers' checks need descriptors of their own, and fail without them";
  const std::string message = WriteFile("one.eml", MessageFromSender("One"));
  // The smallest limit under which the host starts: the message's file
  // opens, its inbox file cannot.
  std::string err;
  for (int limit = 4; limit <= 8 && err.empty(); ++limit) {
    const ProgramResult run =
        RunHost({"/bin/sh", "-c", "ulimit -n " + std::to_string(limit) + " && exec \"$@\"", "sh"},
                Boot(), {message});
    if (run.status == 3) err = run.err;
  }
  EXPECT_EQ(err, CountLine(0, 1, Boot()) + "inbox-import: " + message +
                     ": could not be created: too many open files\n");
  EXPECT_TRUE(InboxNames().empty());
}

TEST_F(ReportTest, InboxFolderMovedAwayDuringTheRun) {
  // The list comes through a pipe, so the host asks for the second path
  // only after the first message is in the inbox.
  const std::string first = WriteFile("first.eml", MessageFromSender("First"));
  const std::string second = WriteFile("second.eml", MessageFromSender("Second"));
  const std::string errPath = PathOf("err");
  const std::string command = std::string("exec '") + HOST_PROGRAM + "' --boot '" + Boot() +
                              "' -q --files-from - 2>'" + errPath + "'";
  FILE* list = ::popen(command.c_str(), "w");
  ASSERT_NE(list, nullptr);
  std::fprintf(list, "%s\n", first.c_str());
  std::fflush(list);
  for (int wait = 0; wait < 500 && InboxNames().empty(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(InboxNames(), std::vector<std::string>{"First _0"});
  ASSERT_EQ(::rename(Inbox().c_str(), PathOf("moved").c_str()), 0);
  std::fprintf(list, "%s\n", second.c_str());
  const int status = ::pclose(list);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(ReadFile(errPath), CountLine(1, 2, Boot()) + "inbox-import: " + second +
                                   ": could not be created: the inbox folder is gone\n");
}

TEST_F(ReportTest, LinesFollowTheSelectionAndNameFilesAsGiven) {
  const std::string good = WriteFile("good.eml", MessageFromSender("Good"));
  ASSERT_EQ(::mkdir(PathOf("sub").c_str(), 0755), 0);
  const std::string command = "cd '" + Folder() + "' && exec '" + HOST_PROGRAM + "' --boot '" +
                              Boot() + "' -q good.eml 'no\nsuch.eml' sub ./good.eml gone.eml";
  const ProgramResult run = RunProgram({"/bin/sh", "-c", command});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, CountLine(2, 5, Boot()) +
                         "inbox-import: no\\nsuch.eml: not found\n"
                         "inbox-import: sub: a folder\n"
                         "inbox-import: gone.eml: not found\n" +
                         kFolderHint);
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"Good _0", "Good _1"}));
}

TEST_F(ReportTest, AllConvertedGivesTheCountAloneAndStatusZero) {
  const ProgramResult run = RunHost(
      {}, Boot(),
      {WriteFile("a.eml", MessageFromSender("A")), WriteFile("b.eml", MessageFromSender("B"))});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, CountLine(2, 2, Boot()));
}

// However many inodes there are, each message that finds none is told so,
// wherever in its making it ran out: a failed file gives back inodes
// before its failure is told.
TEST_F(ReportTest, MessagesThatFindNoFreeInodeSaySo) {
  std::vector<std::string> messages;
  for (int i = 0; i < 10; ++i) {
    const std::string sender = "S" + std::to_string(i);
    messages.push_back(WriteFile(sender + ".eml", "From: " + sender + " <s>\r\nTo: " +
                                                      std::string(70000, 't') +  // in the sidecar
                                                      "\r\nSubject: x\r\n\r\nHi\r\n"));
  }
  for (const int inodes : {14, 16, 18, 24}) {
    const std::string boot = TmpfsBoot(64 << 20, "nr_inodes=" + std::to_string(inodes));
    if (boot.empty()) GTEST_SKIP() << "no tmpfs could be mounted here";
    const ProgramResult run = RunHost({}, boot, messages);
    EXPECT_EQ(run.status, 3) << inodes;
    EXPECT_NE(run.err.find(": could not be written: no free inodes\n"), std::string::npos)
        << inodes << " inodes: " << run.err;
    EXPECT_EQ(run.err.find("no space left on device"), std::string::npos)
        << inodes << " inodes: " << run.err;
    tmpfs_.reset();
  }
}

TEST_F(ReportTest, TheInboxIsNamedWhereTheMessagesLand) {
  const std::string message = WriteFile("a.eml", MessageFromSender("A"));
  for (const std::string linked : {"home", "mail", "in"}) {
    // BOOT/home/mail/in with `linked` a symbolic link to a folder of the
    // same name elsewhere.
    const std::string boot = PathOf("boot-" + linked);
    const std::string real = PathOf("real-" + linked);
    std::string path = boot, realPath = boot;
    ASSERT_EQ(::mkdir(boot.c_str(), 0755), 0);
    for (const std::string part : {"home", "mail", "in"}) {
      if (part == linked) {
        ASSERT_EQ(::mkdir(real.c_str(), 0755), 0);
        realPath = real + "/" + part;
        ASSERT_EQ(::mkdir(realPath.c_str(), 0755), 0);
        ASSERT_EQ(::symlink(realPath.c_str(), (path + "/" + part).c_str()), 0);
      } else {
        realPath += "/" + part;
        ASSERT_EQ(::mkdir(realPath.c_str(), 0755), 0) << realPath;
      }
      path += "/" + part;
    }
    const ProgramResult run = RunHost({}, boot, {message});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "inbox-import: 1 of 1 converted into " + realPath + "\n") << linked;
  }
}

TEST_F(ReportTest, ManyFailuresAreAllReportedInOrder) {
  // More lines than the report holds in memory: the rest wait in a
  // temporary file, and come out after them, in order.
  constexpr int kMissing = 30000;
  std::string list, expected;
  for (int i = 0; i < kMissing; ++i) {
    const std::string path = PathOf("missing-" + std::to_string(i) + "-" + std::string(24, 'm'));
    list += path + "\n";
    expected += "inbox-import: " + path + ": not found\n";
  }
  const std::string good = WriteFile("good.eml", MessageFromSender("Good"));
  WriteFile("many.list", list + good + "\n");
  ASSERT_GT(expected.size(), size_t{1} << 20);
  // The same where the temporary file takes only a part of them (a file
  // size limit): each line still comes once.
  const std::vector<std::string> limits[] = {
      {}, {"/bin/sh", "-c", "(ulimit -f 64 && exec \"$@\") 2>&1 | cat >&2", "sh"}};
  for (const std::vector<std::string>& limit : limits) {
    const std::string boot = limit.empty() ? Boot() : PathOf("limited-boot");
    if (!limit.empty()) {
      ASSERT_EQ(::mkdir(boot.c_str(), 0755), 0);
      ASSERT_TRUE(MakeInboxIn(boot));
    }
    const ProgramResult run = RunHost(limit, boot, {"--files-from", PathOf("many.list")});
    if (limit.empty()) {
      EXPECT_EQ(run.status, 3);  // through the pipe, the status is cat's
    }
    EXPECT_TRUE(run.err ==
                "inbox-import: 1 of 30,001 converted into " + boot + "/home/mail/in\n" + expected)
        << run.err.size() << " bytes: " << run.err.substr(0, 300);
  }
}

TEST(PrintableLabelTest, EachItemStaysOnOneLine) {
  const struct {
    std::string label;
    const char* printed;
  } cases[] = {
      {"notes/old mail.eml", "notes/old mail.eml"},
      {"line\nbreak", "line\\nbreak"},
      {"tab\there\r", "tab\\there\\r"},
      {std::string("esc\x1b[31m\x7f"), "esc\\x1B[31m\\x7F"},
      {"caf\xc3\xa9.eml", "caf\xc3\xa9.eml"},  // UTF-8 stays as it is
      // A terminal's title and CSI in C1, both as they reach it raw.
      {std::string("\x1b]0;PWNED\x07\xc2\x9b") + "31m.eml", "\\x1B]0;PWNED\\x07\\u009B31m.eml"},
      {"back\\slash", "back\\\\slash"},
      {"latin\xe9.eml", "latin\xef\xbf\xbd.eml"},  // not UTF-8: U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableLabel(c.label), c.printed) << c.label;
}

}  // namespace
