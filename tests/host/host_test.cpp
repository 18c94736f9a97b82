// SPDX-License-Identifier: MIT
// The host program end to end: it loads the add-on image, hands it the
// selection in the order given and keeps its own words on standard error.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Entry.h"
#include "platform/Message.h"
#include "platform/Node.h"
#include "platform/NodeInfo.h"
#include "platform/linux/BootVolume.h"
#include "tests/support/Folders.h"
#include "tests/support/MessageText.h"
#include "tests/support/TestSupport.h"

namespace {

// stat follows symbolic links, so a link to a folder counts as one; a path that is missing or
// can't be looked at gives false.
bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs the built host as a child process and compares its exit status, its two output streams and
// the inbox it leaves. The expected trace is not written out by hand: ReferenceTrace makes it by
// running the same conversion inside the test process, against a boot folder apart from the one
// the child uses.
class HostTest : public TempFolderTest {
 protected:
  // Runs the program with HOME and XDG_DATA_HOME inside the test's folder
  // unless `environment` names them, so that no run touches the real ones.
  ProgramResult Spawn(const std::vector<std::string>& command, const std::string& input = "",
                      std::vector<std::string> environment = {}) const {
    for (const std::string& variable :
         {"HOME=" + PathOf("home"), "XDG_DATA_HOME=" + PathOf("xdg")}) {
      // The key keeps its equals sign, "HOME=" for instance, so that a variable whose name merely
      // begins with the same letters is not taken for it.
      const std::string key = variable.substr(0, variable.find('=') + 1);
      // rfind with position 0 asks whether the string starts with the key. An entry such as
      // "XDG_DATA_HOME=" with nothing after it counts as given and is left empty, which the test
      // of the default boot folder relies on.
      if (std::none_of(environment.begin(), environment.end(),
                       [&key](const std::string& given) { return given.rfind(key, 0) == 0; }))
        environment.push_back(variable);
    }
    return RunProgram(command, input, environment);
  }

  // Runs the host with the arguments.
  ProgramResult Run(std::vector<std::string> arguments, const std::string& input = "",
                    const std::vector<std::string>& environment = {}) const {
    arguments.insert(arguments.begin(), HOST_PROGRAM);
    return Spawn(arguments, input, environment);
  }

  // The trace the add-on prints for these files when called in this
  // process, into an inbox of its own.
  std::string ReferenceTrace(const std::vector<std::string>& paths) {
    // The boot volume is a setting of this whole process, so it is switched for the conversion and
    // then set back to Boot(). Without the last step, later platform calls in the same test would
    // go to the reference folder. The checks are EXPECT because ASSERT can't be used in a function
    // that returns a value.
    EXPECT_TRUE(UseNewBootVolume(PathOf("reference-boot")));
    std::string trace = ConvertFiles(paths);
    EXPECT_EQ(SetBootVolume(Boot().c_str()), B_OK);
    return trace;
  }
};

TEST_F(HostTest, ConvertsTheFilesInTheOrderGiven) {
  // The names sort the other way round from the order given, so a host that sorted its arguments,
  // or took them in folder order, would fail the comparison of places below.
  const std::string first = WriteFile("z-first.txt", MessageFromSender("First"));
  const std::string second = WriteFile("a-second.txt", MessageFromSender("Second"));
  // Taken before the run and compared after it, so the test holds on a machine that has a /boot
  // with files in it as well as on one where it is empty.
  std::vector<std::string> realBoot = FolderEntries("/boot");

  const ProgramResult run = Run({"--boot", Boot(), first, second});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "inbox-import: 2 of 2 converted into " + Inbox() + "\n")
      << "the inbox was there; the host says only how the run went";
  EXPECT_EQ(run.out, ReferenceTrace({first, second}));
  EXPECT_EQ(run.out.rfind("Started\n", 0), 0u) << run.out;
  // "Finished\n" is 9 characters. With a shorter output size() - 9 would wrap around to a huge
  // number and substr would throw, hence the ASSERT first.
  ASSERT_GE(run.out.size(), 9u);
  EXPECT_EQ(run.out.substr(run.out.size() - 9), "Finished\n") << run.out;
  const size_t firstAt = run.out.find("Value is [First <First>]");
  const size_t secondAt = run.out.find("Value is [Second <Second>]");
  ASSERT_NE(firstAt, std::string::npos) << run.out;
  ASSERT_NE(secondAt, std::string::npos) << run.out;
  EXPECT_LT(firstAt, secondAt);
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"First _0", "Second _0"}));
  // The file in the inbox holds the bytes of its source unchanged.
  EXPECT_EQ(ReadFile(Inbox() + "/First _0"), MessageFromSender("First"));
  EXPECT_EQ(FolderEntries("/boot"), realBoot) << "nothing is made under the real /boot";
  EXPECT_FALSE(PathExists("/boot/home/mail/in"));
}

TEST_F(HostTest, MissingInboxIsCreatedAndReportedOnStandardError) {
  const std::string file = WriteFile("one.txt", MessageFromSender("One"));
  // Neither "new" nor "new/boot" exists, so the host has to make the parents as well as the inbox.
  const std::string boot = PathOf("new/boot");
  const ProgramResult run = Run({"--boot", boot, file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(IsFolder(boot + "/home/mail/in"));
  EXPECT_NE(run.err.find(boot + "/home/mail/in"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, ReferenceTrace({file})) << "standard output holds the trace alone";
  EXPECT_EQ(FolderEntries(boot + "/home/mail/in"), std::vector<std::string>{"One _0"});

  // The same file is imported a second time without --skip-known: it is converted again under the
  // next free number, "One _1", and the notice about making the inbox is gone from standard error.
  const ProgramResult again = Run({"--boot", boot, file});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "inbox-import: 1 of 1 converted into " + boot + "/home/mail/in\n")
      << "the inbox is there now";
  EXPECT_EQ(FolderEntries(boot + "/home/mail/in"), (std::vector<std::string>{"One _0", "One _1"}));
}

TEST_F(HostTest, DefaultBootFolderIsUnderTheUsersDataFolder) {
  const std::string file = WriteFile("one.txt", MessageFromSender("One"));
  const std::string fromXdg = PathOf("xdg/inbox-import/boot/home/mail/in");
  const std::string fromHome = PathOf("home/.local/share/inbox-import/boot/home/mail/in");
  // An empty XDG_DATA_HOME must act like an unset one. Spawn adds the variable whenever a row
  // doesn't name it, so the unset case can't be had through the environment list; env -u takes it
  // out again just before the host starts.
  const struct {
    const char* what;
    std::vector<std::string> command;
    std::vector<std::string> environment;
    std::string inbox;
  } cases[] = {
      {"XDG_DATA_HOME set", {HOST_PROGRAM, file}, {}, fromXdg},
      {"XDG_DATA_HOME empty", {HOST_PROGRAM, file}, {"XDG_DATA_HOME="}, fromHome},
      {"XDG_DATA_HOME unset",
       {"/usr/bin/env", "-u", "XDG_DATA_HOME", HOST_PROGRAM, file},
       {},
       fromHome},
  };
  for (const auto& c : cases) {
    const ProgramResult run = Spawn(c.command, "", c.environment);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(FolderEntries(c.inbox), std::vector<std::string>{"One _0"}) << c.what;
    EXPECT_NE(run.err.find(c.inbox), std::string::npos) << c.what << ": " << run.err;
    // A boot folder straight under HOME would mean that the .local/share part of the path had been
    // lost.
    EXPECT_FALSE(PathExists(PathOf("home/boot"))) << c.what;
    // The second and third rows share one inbox path. Were it left in place, the third row would
    // find "One _0" there and make "One _1" beside it.
    ASSERT_EQ(::system(("rm -rf '" + PathOf("xdg") + "' '" + PathOf("home") + "'").c_str()), 0);
  }
}

TEST_F(HostTest, RelativePathsAreTakenFromTheCurrentFolder) {
  ASSERT_EQ(::mkdir(PathOf("sub").c_str(), 0755), 0);
  const std::string first = WriteFile("sub/first.txt", MessageFromSender("First"));
  const std::string second = WriteFile("second.txt", MessageFromSender("Second"));
  // The shell changes folder and then becomes the host through exec, so the status seen is the
  // host's. From "sub", "../relative-boot" and "../second.txt" lie in the test's own folder, which
  // is where the checks look for them.
  const std::string command = "cd '" + PathOf("sub") + "' && exec '" + HOST_PROGRAM +
                              "' --boot ../relative-boot first.txt ../second.txt";
  const ProgramResult run = Spawn({"/bin/sh", "-c", command});
  EXPECT_EQ(run.status, 0) << run.err;
  // The reference is made from absolute paths, so the trace must come out the same however the
  // files were named.
  EXPECT_EQ(run.out, ReferenceTrace({first, second}));
  EXPECT_EQ(FolderEntries(PathOf("relative-boot/home/mail/in")),
            (std::vector<std::string>{"First _0", "Second _0"}));
}

TEST_F(HostTest, MissingFileIsStillHandedToTheAddOn) {
  const std::string first = WriteFile("first.txt", MessageFromSender("First"));
  const std::string third = WriteFile("third.txt", MessageFromSender("Third"));
  const ProgramResult run = Run({"--boot", Boot(), first, PathOf("missing.txt"), third});
  // Status 3 says that the run was carried through but some files were not converted. The missing
  // one counts in the total, giving 2 of 3, and is named on a line of its own after the summary.
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err, "inbox-import: 2 of 3 converted into " + Inbox() +
                         "\ninbox-import: " + PathOf("missing.txt") + ": not found\n");
  // The add-on's complaint has to stand between the two senders, which shows that the missing file
  // kept its place in the selection and did not end it.
  const size_t firstAt = run.out.find("[First <First>]");
  const size_t goofed = run.out.find("Getting size goofed\n");
  const size_t thirdAt = run.out.find("[Third <Third>]");
  ASSERT_NE(goofed, std::string::npos) << run.out;
  EXPECT_LT(firstAt, goofed);
  EXPECT_LT(goofed, thirdAt);
  // npos is the largest size_t, so the comparison just above would pass with the third sender
  // absent; this line rules that out.
  EXPECT_NE(thirdAt, std::string::npos);
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"First _0", "Third _0"}));
}

TEST_F(HostTest, FilesFromAListInAFileOrOnStandardInput) {
  const std::string first = WriteFile("first.txt", MessageFromSender("First"));
  const std::string spaced = WriteFile("with space.txt", MessageFromSender("Spaced"));
  // A path with a line break in it can't be written in a list of lines, where it would be read as
  // two paths. It is used in the NUL-separated row alone.
  const std::string broken = WriteFile("line\nbreak.txt", MessageFromSender("Broken"));
  // The empty line in the middle must be skipped and not handed on as a path.
  const std::string lines = WriteFile("lines.list", spaced + "\n\n" + first + "\n");
  // The last path has no NUL after it, so the reader must also accept an item that is ended by the
  // end of the file.
  const std::string nuls = WriteFile("nuls.list", broken + std::string(1, '\0') + first);
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string input;
    std::vector<std::string> senders;  // in the order converted
  } cases[] = {
      {"lines", {"--files-from", lines}, "", {"Spaced", "First"}},
      {"NUL-separated", {"-0", "--files-from", nuls}, "", {"Broken", "First"}},
      {"standard input", {"--files-from", "-"}, first + "\n" + spaced + "\n", {"First", "Spaced"}},
  };
  for (const auto& c : cases) {
    // Each row has a boot folder of its own, so the numbering starts again and every expected name
    // ends in _0, though the senders repeat from row to row.
    std::vector<std::string> arguments = {"--boot", PathOf(std::string("boot-") + c.what)};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult run = Run(arguments, c.input);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    size_t last = 0;
    std::vector<std::string> expected;
    for (const std::string& sender : c.senders) {
      const size_t at = run.out.find("Value is [" + sender + " <" + sender + ">]");
      EXPECT_NE(at, std::string::npos) << c.what << ": " << sender << "\n" << run.out;
      EXPECT_GE(at, last) << c.what << ": " << sender << " out of order";
      // A sender that isn't found leaves the last place as it was. Storing npos instead would make
      // the order check fail for the senders after it too.
      last = at == std::string::npos ? last : at;
      expected.push_back(sender + " _0");
    }
    // The folder's entries are compared as a sorted list, while the senders stand in the order of
    // conversion: "Spaced", "First" becomes "First _0", "Spaced _0".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(PathOf(std::string("boot-") + c.what) + "/home/mail/in"), expected)
        << c.what;
    // This is the add-on's complaint about a file it can't find, so it would show up if a blank
    // line or a piece of a split path had been handed over.
    EXPECT_EQ(run.out.find("Getting size goofed"), std::string::npos) << c.what << "\n" << run.out;
  }
}

TEST_F(HostTest, WrongUseFailsWithAClearMessage) {
  const std::string file = WriteFile("one.txt", MessageFromSender("One"));
  const std::string notImage = WriteFile("not-an-image.so", "plain text, no ELF");
  const std::string image = ReadFile(ADDON_IMAGE);
  // The first third of the real image begins as a good ELF file does, so the start alone looks
  // right and the host has to notice that the rest is missing.
  const std::string truncatedImage = WriteFile("truncated.so", image.substr(0, image.size() / 3));
  const std::string emptyImage = WriteFile("empty.so", "");
  // Everything before "/add-ons/" in the image's path is the folder of the build, and the platform
  // library lies under its lib folder. It is a sound shared library that lacks process_refs, so it
  // gets past the checks of the file and fails at the entry.
  const std::string platformLibrary =
      std::string(ADDON_IMAGE).substr(0, std::string(ADDON_IMAGE).rfind("/add-ons/")) +
      "/lib/libinbox-platform.so";
  WriteFile("regular", "a file, not a folder");
  ASSERT_EQ(::system(("mkdir -p '" + PathOf("flat/home/mail") + "'").c_str()), 0);
  WriteFile("flat/home/mail/in", "a file where the inbox should be");
  // The inbox here is a symbolic link whose target doesn't exist. The host must refuse it and not
  // create the target, which the last check of this test looks at.
  ASSERT_EQ(::system(("mkdir -p '" + PathOf("dangling/home/mail") + "'").c_str()), 0);
  ASSERT_EQ(::symlink(PathOf("nowhere").c_str(), PathOf("dangling/home/mail/in").c_str()), 0);
  ASSERT_EQ(::mkdir(PathOf("list-folder").c_str(), 0755), 0);
  // Opening a named pipe for reading waits until a writer comes, and none does here. The host has
  // to look at what kind of file the list is before it opens it in that way.
  ASSERT_EQ(::mkfifo(PathOf("list-fifo").c_str(), 0644), 0);
  const std::string binaryList = WriteFile("binary.list", file + "\n" + std::string(64, '\0'));
  // The struct has a name, unlike those in the other tests, because the vector needs a type and a
  // row is added to it later.
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string said;  // the start of what is said on standard error
  };
  // Status 2 is for a command line that can't be understood, status 1 for one that is well formed
  // but names something that can't be used. Most rows also name a good FILE, so that the fault
  // under test is the reason for the refusal and not an empty selection.
  std::vector<Case> cases = {
      {"unknown option", {"--bogus", file}, 2, "inbox-import: unrecognized option '--bogus'\n"},
      {"no FILE", {"--boot", Boot()}, 2, "Usage: inbox-import"},
      {"--boot without its folder",
       {"--boot"},
       2,
       "inbox-import: option '--boot' requires an argument\n"
       "Try 'inbox-import --help' for more information.\n"},
      {"missing list",
       {"--boot", Boot(), "--files-from", PathOf("no.list"), file},
       1,
       "inbox-import: cannot read the list " + PathOf("no.list") + ": No such file or directory\n"},
      {"list is a folder",
       {"--boot", Boot(), "--files-from", PathOf("list-folder"), file},
       1,
       "inbox-import: the list " + PathOf("list-folder") + " is a folder\n"},
      {"list is a named pipe",
       {"--boot", Boot(), "--files-from", PathOf("list-fifo"), file},
       1,
       "inbox-import: the list " + PathOf("list-fifo") + " is a named pipe"},
      {"list is a device",
       {"--boot", Boot(), "-0", "--files-from", "/dev/zero", file},
       1,
       "inbox-import: the list /dev/zero is a device, not a list of paths\n"},
      {"list of no paths",
       {"--boot", Boot(), "--files-from", binaryList, file},
       1,
       "inbox-import: the list " + binaryList + ", line 2 holds a NUL byte"},
      {"missing image",
       {"--boot", Boot(), "--addon", PathOf("none.so"), file},
       1,
       "inbox-import: cannot load the add-on image " + PathOf("none.so") +
           ": No such file or directory\n"},
      {"not an image",
       {"--boot", Boot(), "--addon", notImage, file},
       1,
       "inbox-import: the add-on image " + notImage + " is not an ELF file\n"},
      {"truncated image",
       {"--boot", Boot(), "--addon", truncatedImage, file},
       1,
       "inbox-import: the add-on image " + truncatedImage + " is cut short"},
      {"empty image",
       {"--boot", Boot(), "--addon", emptyImage, file},
       1,
       "inbox-import: the add-on image " + emptyImage + " is empty\n"},
      {"image without the entry",
       {"--boot", Boot(), "--addon", platformLibrary, file},
       1,
       "inbox-import: the add-on image " + platformLibrary + " has no entry process_refs\n"},
      {"boot folder under a file",
       {"--boot", PathOf("regular/boot"), file},
       1,
       "inbox-import: cannot make the inbox folder " + PathOf("regular/boot/home/mail/in") + ": " +
           PathOf("regular") + " is not a folder\n"},
      {"inbox is a file",
       {"--boot", PathOf("flat"), file},
       1,
       "inbox-import: cannot make the inbox folder " + PathOf("flat/home/mail/in") + ": " +
           PathOf("flat/home/mail/in") + " is not a folder\n"},
      {"inbox is a dangling link",
       {"--boot", PathOf("dangling"), file},
       1,
       "inbox-import: cannot make the inbox folder " + PathOf("dangling/home/mail/in") + ": " +
           PathOf("dangling/home/mail/in") + " is a symbolic link to nothing\n"},
      {"trace file in a missing folder",
       {"--boot", Boot(), "--trace", PathOf("no/trace"), file},
       1,
       "inbox-import: cannot write the trace to " + PathOf("no/trace") +
           ": No such file or directory\n"},
  };
  // This path exists on systems with the x86-64 multiarch layout; elsewhere the row is left out.
  if (PathExists("/lib/x86_64-linux-gnu/libm.so.6"))
    cases.push_back({"a system library",
                     {"--boot", Boot(), "--addon", "/lib/x86_64-linux-gnu/libm.so.6", file},
                     1,
                     "inbox-import: the add-on image /lib/x86_64-linux-gnu/libm.so.6 has no entry "
                     "process_refs\n"});
  // Were the library missing, its row would fail with the message for a missing image, which would
  // point at the host and not at the build.
  ASSERT_TRUE(PathExists(platformLibrary)) << platformLibrary;
  for (const Case& c : cases) {
    // The pipe and /dev/zero could keep a host that reads them busy for ever. timeout ends it
    // after 20 seconds with status 124, so the row fails and the tests go on. It has to stand
    // before the program, which is why Spawn is used here and not Run.
    std::vector<std::string> arguments = {"/usr/bin/timeout", "20", HOST_PROGRAM};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult run = Spawn(arguments);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    // The message is compared from the start of standard error, so nothing may come before it, but
    // it may go on after the part given.
    EXPECT_EQ(run.err.rfind(c.said, 0), 0u) << c.what << ": " << run.err;
    EXPECT_EQ(run.out.find("Started"), std::string::npos) << c.what << ": the add-on ran";
  }
  // The rows that use Boot() share this inbox, so one look at the end covers them together.
  EXPECT_TRUE(InboxNames().empty());
  EXPECT_FALSE(PathExists(PathOf("nowhere"))) << "nothing is made where the link points";
}

// A cron job that found nothing new hands an empty list: a run with
// nothing in it, as -r over empty folders is.
TEST_F(HostTest, AListWithNoPathIsAnEmptySelection) {
  const std::string empty = WriteFile("empty.list", "");
  // Two empty lines give no path at all, the same as a file of no bytes.
  const std::string blank = WriteFile("blank.list", "\n\n");
  const std::string host = HOST_PROGRAM;
  const struct {
    const char* what;
    std::string shell;  // $0 is the host, $1 the boot folder
  } cases[] = {
      {"an empty file", "exec \"$0\" --boot \"$1\" --files-from '" + empty + "'"},
      {"blank lines", "exec \"$0\" --boot \"$1\" --files-from '" + blank + "'"},
      {"an empty pipe", ": | exec \"$0\" --boot \"$1\" --files-from -"},
      {"an empty NUL-separated pipe",
       "printf '\\0\\0' | exec \"$0\" --boot \"$1\" -0 --files-from -"},
  };
  for (const auto& c : cases) {
    // sh -c gives the words after the script to $0, $1 and so on. Passed like that, the two paths
    // need no quoting inside the script.
    const ProgramResult run = Spawn({"/bin/sh", "-c", c.shell, host, Boot()});
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, "inbox-import: 0 of 0 converted into " + Boot() + "/home/mail/in\n")
        << c.what;
    // The add-on is called even for an empty selection, so its first and last lines are there with
    // nothing between them.
    EXPECT_EQ(run.out, "Started\nFinished\n") << c.what;
  }
  EXPECT_TRUE(InboxNames().empty());
}

// Without a session bus the desktop mode reports on standard error, and an
// mbox it took for one by its first line makes the run count messages.
TEST_F(HostTest, TheDesktopModeCountsTheMessagesOfAnMboxKnownByItsFirstLine) {
  const std::string note = WriteFile("note.eml", "From: Ann <ann@example.org>\nSubject: a\n\nhi\n");
  // Two messages in one file, with no --mbox given. Together with the note they make 3, where a
  // count of files would say 2.
  const std::string box =
      WriteFile("box",
                "From ann Mon Jan 10 12:34:56 2000\nFrom: Bob <bob@example.org>\n\n"
                "one\n\nFrom ann Mon Jan 10 12:35:56 2000\nFrom: Cy <cy@example.org>"
                "\n\ntwo\n");
  const ProgramResult run =
      Run({"--desktop", "--boot", Boot(), note, box}, "",
          {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + PathOf("no-bus"), "DISPLAY="});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(
      run.err.find("inbox-import: 3 of 3 messages converted into " + Boot() + "/home/mail/in\n"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(InboxNames().size(), 3u);
}

// The desktop mode imports only mail: a file named in the selection passes
// the same first-line test as one found in a selected folder, and what is
// no mail is left out and named, whichever way it was selected.
TEST_F(HostTest, TheDesktopModeImportsOnlyMailNamedOrInAFolder) {
  // The letters in front of the names put the folder's entries in the order of this table, so one
  // expected report serves both ways of selecting. Two of the contents have NUL bytes in them and
  // need their length given, 16 and 8, since a plain literal would end at the first NUL.
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;  // nullptr: imported
  } files[] = {
      {"a-note.eml", "From: Ann <ann@example.org>\nSubject: a\n\nhi\n", nullptr},
      {"b-crlf.eml", "Subject: b\r\nFrom: Bob <bob@example.org>\r\n\r\nhi\r\n", nullptr},
      {"c-notes.txt", "Things to do:\nbuy milk\n",
       "not a mail message: its first line is neither a header line nor a \"From \" line"},
      {"d-picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "not a mail message: its first line is neither a header line nor a \"From \" line"},
      {"e-empty", "", "not a mail message: empty"},
      {"f-program", std::string("\177ELF\2\1\1\0", 8) + "From: x\n",
       "not a mail message: its first line is neither a header line nor a \"From \" line"},
  };
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
  std::vector<std::string> named;
  // The same six files are written twice, once to be named one by one and once inside a folder
  // that is named as a whole.
  for (const auto& file : files) {
    named.push_back(WriteFile(file.name, file.bytes));
    WriteFile(std::string("folder/") + file.name, file.bytes);
  }
  for (const std::vector<std::string>& selection :
       {named, std::vector<std::string>{PathOf("folder")}}) {
    // A selection of one is the folder, a selection of six the named files; this gives the start
    // of the paths that the report should show. The folder is passed without -r, as the desktop
    // mode goes into folders by itself.
    const std::string where = selection.size() == 1 ? PathOf("folder") + "/" : PathOf("");
    std::vector<std::string> arguments = {"--desktop", "--boot", Boot(), "--"};
    arguments.insert(arguments.end(), selection.begin(), selection.end());
    const ProgramResult run =
        Run(arguments, "", {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + PathOf("no-bus"), "DISPLAY="});
    // Four of the six files are refused in both rounds, which alone makes the status 3, whether
    // the two mails are converted or left out as known.
    EXPECT_EQ(run.status, 3) << where << ": " << run.err;
    // The second time the same mail is in the inbox already, and left out.
    std::string expected =
        selection.size() == 1
            ? "inbox-import: 0 of 6 converted, 2 already in the inbox: " + Boot() +
                  "/home/mail/in\n"
            : "inbox-import: 2 of 6 converted into " + Boot() + "/home/mail/in\n";
    // The refused files are expected in the order of the table, each with its full path and
    // reason. The comparison that follows is exact, so an extra line about an imported file would
    // fail it.
    for (const auto& file : files)
      if (file.reason != nullptr)
        expected += "inbox-import: " + where + file.name + ": " + file.reason + "\n";
    EXPECT_EQ(run.err, expected) << where;
  }
  // Two names after two rounds: the second made no "Ann _1", since --desktop skips what the inbox
  // already has. The order of the rounds matters, because the report expected for the folder
  // counts on the mails from the first.
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"Ann _0", "Bob _0"}));

  // Standard input too.
  const ProgramResult piped =
      Run({"--desktop", "--boot", Boot(), "--", "-"}, "Things to do:\nbuy milk\n",
          {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + PathOf("no-bus"), "DISPLAY="});
  EXPECT_EQ(piped.status, 3) << piped.err;
  EXPECT_EQ(piped.err, "inbox-import: 0 of 1 messages converted into " + Boot() +
                           "/home/mail/in\ninbox-import: standard input: not a mail message: its "
                           "first line is neither a header line nor a \"From \" line\n");
}

// A list names files: its line "-" is the file named "-", and standard
// input is not read for it.
TEST_F(HostTest, AListsLineDashIsTheFileNamedDash) {
  WriteFile("-", MessageFromSender("Dash"));
  const std::string list = WriteFile("paths.list", "-\n");
  // The shell enters the test's folder ($0), because "-" in the list is a relative path. Standard
  // input carries a message from another sender, so the name in the inbox tells which of the two
  // was read: "Dash _0" or "Stdin _0".
  const ProgramResult run =
      Spawn({"/bin/sh", "-c", "cd \"$0\" && exec \"$1\" -q --boot \"$2\" --files-from \"$3\"",
             Folder(), HOST_PROGRAM, Boot(), list},
            MessageFromSender("Stdin"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "inbox-import: 1 of 1 converted into " + Inbox() + "\n");
  EXPECT_EQ(InboxNames(), std::vector<std::string>{"Dash _0"});
}

TEST_F(HostTest, AnUnreadableListIsRefused) {
  const std::string file = WriteFile("one.txt", MessageFromSender("One"));
  const std::string list = WriteFile("secret.list", file + "\n");
  // With no permission bits set the list can't be opened by its owner either, unless the owner is
  // root.
  ASSERT_EQ(::chmod(list.c_str(), 0), 0);
  std::vector<std::string> command = {HOST_PROGRAM, "--boot", Boot(), "--files-from", list};
  // Root passes over permission bits by two capabilities, dac_override and dac_read_search.
  // setpriv takes both out of the bounding set, so the host it then starts doesn't get them,
  // though it still runs as root. Without setpriv the test would prove nothing and is skipped.
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0)
      GTEST_SKIP() << "root reads every file, and there is no setpriv to drop that right";
    command.insert(command.begin(),
                   {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"});
  }
  const ProgramResult run = Spawn(command);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "inbox-import: cannot read the list " + list + ": Permission denied\n");
  EXPECT_TRUE(InboxNames().empty());
}

// The list is read as the add-on asks for its items, never held whole.
TEST_F(HostTest, AListLargerThanTheMemoryAtHandIsStillConverted) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer cannot run in a limited address space";
#endif
  const std::string file = WriteFile("one.txt", MessageFromSender("One"));
  {
    // The inner block closes the stream, which writes out what is still buffered before the host
    // opens the list.
    std::ofstream list(PathOf("big.list"), std::ios::binary);
    // 1 << 20 is 1,048,576 line breaks, written 48 times: 48 MiB of empty lines, with the one path
    // at the very end. The host must read through to the last line to find it.
    const std::string blank(1 << 20, '\n');
    for (int i = 0; i < 48; ++i) list << blank;
    list << file << "\n";
  }
  const ProgramResult run =
      Spawn({"/bin/sh", "-c", "ulimit -v 32768 && exec \"$@\"", "sh",  // 32 MiB for a 48 MiB list
             HOST_PROGRAM, "--boot", Boot(), "-q", "--files-from", PathOf("big.list")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "inbox-import: 1 of 1 converted into " + Inbox() + "\n");
  EXPECT_EQ(InboxNames(), std::vector<std::string>{"One _0"});
}

// A list read from a pipe is checked as it comes: a line no path can be
// ends the selection there, after what came before was converted.
TEST_F(HostTest, AListOnAPipeEndsAtItsFirstBadLine) {
  const std::string first = WriteFile("first.txt", MessageFromSender("First"));
  // The pipe carries three lines: a good path, 5,000 times the letter x, and the good path again.
  // 5,000 is over the limit of 4,096, and the double quotes keep the output of head and tr one
  // argument of printf.
  const std::string command = "printf '%s\\n%s\\n%s\\n' '" + first + "' \"$(head -c 5000 " +
                              "/dev/zero | tr '\\0' x)\" '" + first + "' | exec '" + HOST_PROGRAM +
                              "' --boot '" + Boot() + "' -q --files-from -";
  const ProgramResult run = Spawn({"/bin/sh", "-c", command});
  // Status 1 although a message was converted, as the selection was broken off. The summary says 1
  // of 1: neither the bad line nor the good path after it is counted, and the inbox has no "First
  // _1".
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "inbox-import: 1 of 1 converted into " + Inbox() +
                         "\ninbox-import: the list on standard input, line 2 is longer than any "
                         "path (4,096 bytes or more): not a list of paths; the rest of the "
                         "selection was not converted\n");
  EXPECT_EQ(InboxNames(), std::vector<std::string>{"First _0"});
}

TEST_F(HostTest, InboxThatCannotBeWrittenFailsTheRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  const std::string file = WriteFile("one.txt", MessageFromSender("One"));
  ScopedTmpfs volume(Folder(), 1 << 20);
  if (!volume.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted here";
  // The inbox has to be made while the volume can still be written. That way the folder exists and
  // it is the writing into it that fails, not the making of it.
  ASSERT_TRUE(MakeInboxIn(volume.Path()));
  ASSERT_TRUE(volume.MakeReadOnly()) << std::strerror(errno);
  const ProgramResult run = Run({"--boot", volume.Path(), file});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find(volume.Path() + "/home/mail/in"), std::string::npos) << run.err;
  // The host finds this out before it calls the add-on, so no trace is begun.
  EXPECT_EQ(run.out.find("Started"), std::string::npos);
}

// The options --help names are held to the program's table of options by
// DocumentedOptionsTest; here, the rest of what it must say.
TEST_F(HostTest, HelpDescribesTheFilesTheFoldersAndTheExitStatuses) {
  const ProgramResult run = Run({"--help"});
  EXPECT_EQ(run.status, 0);
  // The mentions with a line break and two spaces in front are tied to the start of a line in the
  // table of statuses; a bare "0" or "3" could be found anywhere in the text.
  for (const char* mention : {"--trace FILE", "FILE", "XDG_DATA_HOME", "/home/mail/in",
                              "Exit status:", "\n  0  every FILE was converted", "\n  1  ",
                              "\n  2  ", "\n  3  some FILEs were not converted"})
    EXPECT_NE(run.out.find(mention), std::string::npos) << mention << "\n" << run.out;
  EXPECT_EQ(run.out.find("Started"), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST_F(HostTest, VersionIsTheProjectsOwn) {
  const ProgramResult run = Run({"--version"});
  EXPECT_EQ(run.status, 0);
  // The macro is a string literal, joined to its neighbours by the compiler, so the expected text
  // follows the version the tests were built with.
  EXPECT_EQ(run.out, "inbox-import " INBOX_IMPORT_VERSION "\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(HostTest, TheTraceGoesToStandardOutputToAFileOrNowhere) {
  const std::string first = WriteFile("first.txt", MessageFromSender("First"));
  const std::string second = WriteFile("second.txt", MessageFromSender("Second"));
  // One reference serves the runs below, although later ones store their messages under higher
  // numbers: the trace must not depend on what the inbox already has.
  const std::string trace = ReferenceTrace({first, second});
  const std::string report = "inbox-import: 2 of 2 converted into " + Inbox() + "\n";

  const ProgramResult quiet = Run({"--boot", Boot(), "-q", first, second});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, report);

  const ProgramResult toFile =
      Run({"--boot", Boot(), "--trace", PathOf("trace.txt"), first, second});
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.out, "") << "standard output stays empty";
  EXPECT_EQ(ReadFile(PathOf("trace.txt")), trace);
  // The trace is first written to a new file with ".trace-" in its name, beside the one asked for.
  // After a good run that name must be gone, with the content under the name given to --trace.
  for (const std::string& name : FolderEntries(Folder()))
    EXPECT_EQ(name.find(".trace-"), std::string::npos) << name << " was left beside the trace";

  const ProgramResult plain = Run({"--boot", Boot(), first, second});
  EXPECT_EQ(plain.out, trace);
  // Three runs of two files each, with nothing skipped, give 6 messages.
  EXPECT_EQ(InboxNames().size(), 6u);
}

// Sources are only read, whatever the options: a --trace FILE that is a
// source (named, listed, found under -r, on standard input, or a link to
// one) or a list is refused as a source and not replaced; the trace stays
// in the new file beside it, which the report names.
TEST_F(HostTest, ATraceFileNeverReplacesASource) {
  const std::string mail = WriteFile("m.eml", MessageFromSender("Mail"));
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
  const std::string other = WriteFile("folder/o.eml", MessageFromSender("Other"));
  // Under -r the old trace is found next to o.eml, so it would be read as mail and replaced as the
  // trace in the same run.
  const std::string oldTrace = WriteFile("folder/trace", "an old trace\n");
  const std::string list = WriteFile("list", other + "\n");
  ASSERT_EQ(::symlink(mail.c_str(), PathOf("link").c_str()), 0);
  const std::string refused = ": the trace of this run is written to it; it is not read as mail\n";
  // For the link, the target is the file behind it: that is what would be lost, and the new trace
  // is expected beside that file and not beside the link. A list isn't mail to begin with, so its
  // row has no refused source and ends with status 0, but the list must stay as it was all the
  // same.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string target;       // the file the trace would replace
    std::string input;        // a file standard input is taken from
    std::string refusedLine;  // "" when no source is refused
  } cases[] = {
      {"named", {"--trace", mail, mail}, mail, "", mail + refused},
      {"through a link", {"--trace", PathOf("link"), mail}, mail, "", mail + refused},
      {"on standard input", {"--trace", mail, "-"}, mail, mail, "standard input" + refused},
      {"under -r", {"-r", "--trace", oldTrace, PathOf("folder")}, oldTrace, "", oldTrace + refused},
      {"a list", {"--trace", list, "--files-from", list}, list, "", ""},
  };
  for (const auto& c : cases) {
    // Taken anew for each row and compared after the run, because several rows aim at the same
    // file.
    const FileSnapshot before = SnapshotOf(c.target);
    std::vector<std::string> command = {
        "/bin/sh", "-c", "exec \"$@\" < " + c.input, "sh", HOST_PROGRAM, "--boot", Boot()};
    // The first four words are the shell, its -c, the script and the $0 for it. Taking them away
    // leaves the host's path in front, so that a row with no input file runs it directly.
    if (c.input.empty()) command.erase(command.begin(), command.begin() + 4);
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult run = Spawn(command);
    EXPECT_EQ(run.status, c.refusedLine.empty() ? 0 : 3) << c.what << ": " << run.err;
    EXPECT_TRUE(SnapshotOf(c.target) == before) << c.what << ": the source changed";
    if (!c.refusedLine.empty()) {
      EXPECT_NE(run.err.find("inbox-import: " + c.refusedLine), std::string::npos)
          << c.what << ": " << run.err;
    }
    const std::string kept = "inbox-import: the trace is in ";
    // The end of the new file's name isn't known beforehand, so the report is searched as far as
    // ".trace-" and the path is then read from it up to the next comma.
    const size_t at = run.err.find(kept + c.target + ".trace-");
    ASSERT_NE(at, std::string::npos) << c.what << ": " << run.err;
    const size_t start = at + kept.size();
    const std::string keptPath = run.err.substr(start, run.err.find(',', start) - start);
    // The new file must hold the trace itself, beginning with the add-on's first line, and not
    // just exist.
    EXPECT_EQ(ReadFile(keptPath).rfind("Started\n", 0), 0u) << c.what << ": " << keptPath;
    ::unlink(keptPath.c_str());
  }
}

// The reader of the trace going away (`| head -1`) stops nothing: the
// host says so once and every message is converted whole.
TEST_F(HostTest, ATraceReaderThatGoesAwayStopsNothing) {
  std::string body;
  while (body.size() < 2048) body += "A line of the weekly report.\r\n";
  std::string list;
  // 200 messages, each with a body of some 2 KB, keep the host at work well after head has taken
  // its one line and gone.
  for (int i = 0; i < 200; ++i) {
    const std::string sender = "Sender" + std::to_string(i);
    list += WriteFile(sender + ".txt", MessageFromSender(sender) + body) + "\n";
  }
  WriteFile("all.list", list);
  // A pipeline's status is that of its last command, here head. The host's own status is therefore
  // written to a file from inside the braces.
  const std::string command = "{ '" + std::string(HOST_PROGRAM) + "' --boot '" + Boot() +
                              "' --files-from '" + PathOf("all.list") + "'; echo $? > '" +
                              PathOf("status") + "'; } | head -1";
  const ProgramResult run = Spawn({"/bin/sh", "-c", command});
  EXPECT_EQ(run.out, "Started\n");
  // A write to a pipe without a reader raises SIGPIPE, which by default ends the process. Status 0
  // and the notice with "Broken pipe" show that the host lives through it and sees the error from
  // the write instead.
  EXPECT_EQ(ReadFile(PathOf("status")), "0\n");
  EXPECT_EQ(run.err,
            "inbox-import: the trace could not be written to standard output (Broken pipe): the "
            "rest of it is dropped, the conversion goes on\ninbox-import: 200 of 200 converted "
            "into " +
                Inbox() + "\n");
  const std::vector<std::string> names = InboxNames();
  ASSERT_EQ(names.size(), 200u);
  // A file's name alone could be left by a conversion that stopped half way, so the attribute is
  // looked for on each of the 200 as well.
  for (const std::string& name : names)
    EXPECT_EQ(RawExtendedAttributes(Inbox() + "/" + name).count("MAIL:status"), 1u) << name;
}

TEST_F(HostTest, AFullTraceDestinationStopsNothing) {
  const std::string first = WriteFile("first.txt", MessageFromSender("First"));
  // Linux answers writes to /dev/full with "No space left on device", which gives a full disk
  // without filling one. The notice is the same for both rows but for the name of the destination.
  const std::string notice =
      " (No space left on device): the rest of it is dropped, the "
      "conversion goes on\n";
  const std::string report = "inbox-import: 1 of 1 converted into " + Inbox() + "\n";
  const struct {
    const char* what;
    std::string command;
    std::string destination;
  } cases[] = {
      {"standard output",
       "exec '" + std::string(HOST_PROGRAM) + "' --boot '" + Boot() + "' '" + first +
           "' > /dev/full",
       "standard output"},
      {"--trace",
       "exec '" + std::string(HOST_PROGRAM) + "' --boot '" + Boot() + "' '" + first +
           "' --trace /dev/full",
       "/dev/full"},
  };
  for (const auto& c : cases) {
    const ProgramResult run = Spawn({"/bin/sh", "-c", c.command});
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.err,
              "inbox-import: the trace could not be written to " + c.destination + notice + report)
        << c.what;
  }
  // Both runs converted the same file into the same inbox, hence the two numbers.
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"First _0", "First _1"}));
}

TEST(AddOnImageTest, ExportsProcessRefsAlone) {
  if (::access("/usr/bin/nm", X_OK) != 0) GTEST_SKIP() << "nm is not installed";
  // -D lists the dynamic symbols, those other programs can link to, and --defined-only leaves out
  // the ones the image itself needs from elsewhere.
  const ProgramResult run = RunProgram({"/usr/bin/nm", "-D", "--defined-only", ADDON_IMAGE});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::vector<std::string> symbols;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    // A line of nm holds an address, a letter for the kind and the name, so the last word is the
    // symbol. One more exported name would make the list longer and fail the comparison.
    std::istringstream words(line);
    std::string word, last;
    while (words >> word) last = word;
    symbols.push_back(last);
  }
  EXPECT_EQ(symbols, std::vector<std::string>{"process_refs"}) << run.out;
}

TEST(AddOnImageTest, CarriesItsFileType) {
  // The text is 34 characters long; 35 takes in the NUL at its end, which is part of the stored
  // value.
  const std::string type("application/x-vnd.Be-elfexecutable", 35);
  const auto raw = RawExtendedAttributes(ADDON_IMAGE);
  ASSERT_EQ(raw.count("BEOS:TYPE"), 1u);
  EXPECT_EQ(raw.at("BEOS:TYPE"), StoredValue("MIMS", type));
  // The same attribute is read again through the platform's classes, to show that the stored form
  // is one GetType understands. 64 bytes leave room for the 35 it needs.
  const entry_ref ref(ADDON_IMAGE);
  BNode node(&ref);
  BNodeInfo info(&node);
  char text[64];
  ASSERT_EQ(info.GetType(text, sizeof(text)), B_OK);
  EXPECT_STREQ(text, "application/x-vnd.Be-elfexecutable");
}

}  // namespace
