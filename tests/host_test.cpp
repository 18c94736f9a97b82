// The host program end to end: it loads the add-on image, hands it the
// selection in the order given and keeps its own words on standard error.
#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BootVolume.h"
#include "Entry.h"
#include "Message.h"
#include "Node.h"
#include "NodeInfo.h"
#include "TestSupport.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder that cannot be opened gives an empty list, just as an empty one does. The names are
// sorted because readdir promises no order, so expected lists must be sorted too.
std::vector<std::string> VisibleNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (struct dirent* item = ::readdir(listing))
      if (item->d_name[0] != '.') names.push_back(item->d_name);
    ::closedir(listing);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A message with CR LF line ends and no Date line: Message("First") has "First <First>" as its
// sender, and its inbox file is named "First _0".
std::string Message(const std::string& sender) {
  return "From: " + sender + " <" + sender + ">\r\nSubject: from " + sender + "\r\n\r\nHello.\r\n";
}

// Runs the host as a program of its own and checks its trace against the one the add-on prints in
// the test's own process. Run puts the program before the arguments and goes through Spawn, which
// a test calls itself when the host is started by another program.
class HostTest : public TempFolderTest {
 protected:
  // Runs the program with HOME and XDG_DATA_HOME inside the test's folder
  // unless `environment` names them, so that no run touches the real ones.
  ProgramResult Spawn(const std::vector<std::string>& command, const std::string& input = "",
                      std::vector<std::string> environment = {}) const {
    for (const std::string& variable :
         {"HOME=" + PathOf("home"), "XDG_DATA_HOME=" + PathOf("xdg")}) {
      // The key keeps its "=" and must match at the start, so "XDG_DATA_HOME=/x" is not taken for
      // HOME. An empty value such as "XDG_DATA_HOME=" counts as given and is left as it is.
      const std::string key = variable.substr(0, variable.find('=') + 1);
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
    // The boot volume is switched for this process to a folder of the reference's own, so that its
    // inbox files do not get in among those the test checks, and switched back to Boot() after the
    // conversion.
    const std::string boot = PathOf("reference-boot");
    // Parents come first, as mkdir makes one level at a time. Its failure for a folder that is
    // already there is passed over.
    for (const std::string& folder :
         {boot, boot + "/home", boot + "/home/mail", boot + "/home/mail/in"})
      ::mkdir(folder.c_str(), 0755);
    EXPECT_EQ(SetBootVolume(boot.c_str()), B_OK);
    std::string trace = ConvertFiles(paths);
    EXPECT_EQ(SetBootVolume(Boot().c_str()), B_OK);
    return trace;
  }
};

TEST_F(HostTest, ConvertsTheFilesInTheOrderGiven) {
  // The names sort the other way round from the order given, so a host that sorted its arguments
  // would be found out.
  const std::string first = WriteFile("z-first.txt", Message("First"));
  const std::string second = WriteFile("a-second.txt", Message("Second"));
  std::vector<std::string> realBoot = VisibleNames("/boot");

  const ProgramResult run = Run({"--boot", Boot(), first, second});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "inbox-import: 2 of 2 converted into " + Inbox() + "\n")
      << "the inbox was there; the host says only how the run went";
  EXPECT_EQ(run.out, ReferenceTrace({first, second}));
  EXPECT_EQ(run.out.rfind("Started\n", 0), 0u) << run.out;
  // "Finished\n" is 9 bytes. With less output than that, size() - 9 would wrap round and substr
  // would throw.
  ASSERT_GE(run.out.size(), 9u);
  EXPECT_EQ(run.out.substr(run.out.size() - 9), "Finished\n") << run.out;
  const size_t firstAt = run.out.find("Value is [First <First>]");
  const size_t secondAt = run.out.find("Value is [Second <Second>]");
  ASSERT_NE(firstAt, std::string::npos) << run.out;
  ASSERT_NE(secondAt, std::string::npos) << run.out;
  EXPECT_LT(firstAt, secondAt);
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"First _0", "Second _0"}));
  EXPECT_EQ(ReadFile(Inbox() + "/First _0"), Message("First"));
  EXPECT_EQ(VisibleNames("/boot"), realBoot) << "nothing is made under the real /boot";
  EXPECT_FALSE(PathExists("/boot/home/mail/in"));
}

TEST_F(HostTest, MissingInboxIsCreatedAndReportedOnStandardError) {
  const std::string file = WriteFile("one.txt", Message("One"));
  // Neither "new" nor "new/boot" is there, so the host has to make the whole chain down to the
  // inbox.
  const std::string boot = PathOf("new/boot");
  const ProgramResult run = Run({"--boot", boot, file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(IsFolder(boot + "/home/mail/in"));
  EXPECT_NE(run.err.find(boot + "/home/mail/in"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, ReferenceTrace({file})) << "standard output holds the trace alone";
  EXPECT_EQ(VisibleNames(boot + "/home/mail/in"), std::vector<std::string>{"One _0"});

  // The same file again: the name One _0 is taken, so the second message becomes One _1 and the
  // first stays.
  const ProgramResult again = Run({"--boot", boot, file});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "inbox-import: 1 of 1 converted into " + boot + "/home/mail/in\n")
      << "the inbox is there now";
  EXPECT_EQ(VisibleNames(boot + "/home/mail/in"), (std::vector<std::string>{"One _0", "One _1"}));
}

TEST_F(HostTest, DefaultBootFolderIsUnderTheUsersDataFolder) {
  const std::string file = WriteFile("one.txt", Message("One"));
  const std::string fromXdg = PathOf("xdg/inbox-import/boot/home/mail/in");
  const std::string fromHome = PathOf("home/.local/share/inbox-import/boot/home/mail/in");
  // Spawn sets XDG_DATA_HOME whenever a case does not name it, so "unset" takes env -u in front of
  // the host. An empty value is treated like an unset one: both lead to .local/share under HOME.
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
    EXPECT_EQ(VisibleNames(c.inbox), std::vector<std::string>{"One _0"}) << c.what;
    EXPECT_NE(run.err.find(c.inbox), std::string::npos) << c.what << ": " << run.err;
    EXPECT_FALSE(PathExists(PathOf("home/boot"))) << c.what;
    // The last two cases share one inbox; left in place, the message of the second case would make
    // the third write One _1.
    ASSERT_EQ(::system(("rm -rf '" + PathOf("xdg") + "' '" + PathOf("home") + "'").c_str()), 0);
  }
}

TEST_F(HostTest, RelativePathsAreTakenFromTheCurrentFolder) {
  ASSERT_EQ(::mkdir(PathOf("sub").c_str(), 0755), 0);
  const std::string first = WriteFile("sub/first.txt", Message("First"));
  const std::string second = WriteFile("second.txt", Message("Second"));
  // With "sub" as the current folder, "first.txt" is sub/first.txt, while "../second.txt" and
  // "../relative-boot" lie beside sub. exec puts the host in the shell's place, so the status is
  // the host's own.
  const std::string command = "cd '" + PathOf("sub") + "' && exec '" + HOST_PROGRAM +
                              "' --boot ../relative-boot first.txt ../second.txt";
  const ProgramResult run = Spawn({"/bin/sh", "-c", command});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReferenceTrace({first, second}));
  EXPECT_EQ(VisibleNames(PathOf("relative-boot/home/mail/in")),
            (std::vector<std::string>{"First _0", "Second _0"}));
}

TEST_F(HostTest, MissingFileIsStillHandedToTheAddOn) {
  const std::string first = WriteFile("first.txt", Message("First"));
  const std::string third = WriteFile("third.txt", Message("Third"));
  // The missing file stands between two good ones, to show that its failure is traced at its own
  // place and does not stop the one after it. Status 3 goes with 2 of 3 converted.
  const ProgramResult run = Run({"--boot", Boot(), first, PathOf("missing.txt"), third});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err, "inbox-import: 2 of 3 converted into " + Inbox() +
                         "\ninbox-import: " + PathOf("missing.txt") + ": not found\n");
  const size_t firstAt = run.out.find("[First <First>]");
  const size_t goofed = run.out.find("Getting size goofed\n");
  const size_t thirdAt = run.out.find("[Third <Third>]");
  ASSERT_NE(goofed, std::string::npos) << run.out;
  // npos is the largest size_t: a missing first entry fails here on its own, but a missing third
  // one would pass the next check and is asked about separately.
  EXPECT_LT(firstAt, goofed);
  EXPECT_LT(goofed, thirdAt);
  EXPECT_NE(thirdAt, std::string::npos);
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"First _0", "Third _0"}));
}

TEST_F(HostTest, FilesFromAListInAFileOrOnStandardInput) {
  const std::string first = WriteFile("first.txt", Message("First"));
  const std::string spaced = WriteFile("with space.txt", Message("Spaced"));
  // A line break in a name cannot be told from the end of an entry in a list of lines, so only the
  // NUL-separated list carries this file.
  const std::string broken = WriteFile("line\nbreak.txt", Message("Broken"));
  // Holds an empty line, which is skipped and not handed over as a path; the check for "Getting
  // size goofed" below would show it.
  const std::string lines = WriteFile("lines.list", spaced + "\n\n" + first + "\n");
  // The NUL is added as a string of one character, since one written in a literal would end it.
  // The last path has none after it and still counts.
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
      last = at == std::string::npos ? last : at;
      expected.push_back(sender + " _0");
    }
    // The senders are in the order converted, the folder's names are sorted: "Spaced", "First" has
    // to be compared as "First _0", "Spaced _0".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(VisibleNames(PathOf(std::string("boot-") + c.what) + "/home/mail/in"), expected)
        << c.what;
    EXPECT_EQ(run.out.find("Getting size goofed"), std::string::npos) << c.what << "\n" << run.out;
  }
}

TEST_F(HostTest, WrongUseFailsWithAClearMessage) {
  const std::string file = WriteFile("one.txt", Message("One"));
  const std::string notImage = WriteFile("not-an-image.so", "plain text, no ELF");
  // Cuts the image's path at its last "/add-ons/" and goes on in the "lib" folder beside it:
  // /x/add-ons/a.so leads to /x/lib/libinbox-platform.so. It stands for a library without
  // process_refs.
  const std::string platformLibrary =
      std::string(ADDON_IMAGE).substr(0, std::string(ADDON_IMAGE).rfind("/add-ons/")) +
      "/lib/libinbox-platform.so";
  WriteFile("regular", "a file, not a folder");
  ASSERT_EQ(::system(("mkdir -p '" + PathOf("flat/home/mail") + "'").c_str()), 0);
  WriteFile("flat/home/mail/in", "a file where the inbox should be");
  const std::string emptyList = WriteFile("empty.list", "\n\n");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string mentions;
  };
  std::vector<Case> cases = {
      {"unknown option", {"--bogus", file}, "--bogus"},
      {"no FILE", {"--boot", Boot()}, "FILE"},
      {"no FILE in the list", {"--boot", Boot(), "--files-from", emptyList}, "FILE"},
      {"--boot without its folder", {"--boot"}, "--boot"},
      {"unreadable list", {"--boot", Boot(), "--files-from", PathOf("no.list")}, PathOf("no.list")},
      {"missing image", {"--boot", Boot(), "--addon", PathOf("none.so"), file}, PathOf("none.so")},
      {"not an image", {"--boot", Boot(), "--addon", notImage, file}, notImage},
      {"image without the entry",
       {"--boot", Boot(), "--addon", platformLibrary, file},
       "process_refs"},
      {"boot folder under a file",
       {"--boot", PathOf("regular/boot"), file},
       PathOf("regular/boot")},
      {"inbox is a file", {"--boot", PathOf("flat"), file}, PathOf("flat/home/mail/in")},
  };
  if (PathExists("/lib/x86_64-linux-gnu/libm.so.6"))
    cases.push_back({"a system library",
                     {"--boot", Boot(), "--addon", "/lib/x86_64-linux-gnu/libm.so.6", file},
                     "process_refs"});
  // Were the library absent, its case would test a missing image instead of one without the entry.
  ASSERT_TRUE(PathExists(platformLibrary)) << platformLibrary;
  for (const Case& c : cases) {
    const ProgramResult run = Run(c.arguments);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(run.out.find("Started"), std::string::npos) << c.what << ": the add-on ran";
  }
  EXPECT_TRUE(InboxNames().empty());
}

TEST_F(HostTest, InboxThatCannotBeWrittenFailsTheRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  const std::string file = WriteFile("one.txt", Message("One"));
  ScopedTmpfs volume(Folder(), 1 << 20);
  if (!volume.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted here";
  ASSERT_EQ(::system(("mkdir -p '" + volume.Path() + "/home/mail/in'").c_str()), 0);
  // The folders are made while the volume can still be written; the remount then makes it
  // read-only. Root passes over permission bits, so taking away write permission from a folder
  // would not stop the host here.
  ASSERT_EQ(::mount(nullptr, volume.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  const ProgramResult run = Run({"--boot", volume.Path(), file});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find(volume.Path() + "/home/mail/in"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("Started"), std::string::npos);
}

TEST_F(HostTest, HelpDescribesEveryOption) {
  const ProgramResult run = Run({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* mention : {"--boot", "--addon", "--files-from", "-0", "--help", "FILE",
                              "XDG_DATA_HOME", "/home/mail/in"})
    EXPECT_NE(run.out.find(mention), std::string::npos) << mention << "\n" << run.out;
  EXPECT_EQ(run.out.find("Started"), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST(AddOnImageTest, ExportsProcessRefsAlone) {
  if (::access("/usr/bin/nm", X_OK) != 0) GTEST_SKIP() << "nm is not installed";
  const ProgramResult run = RunProgram({"/usr/bin/nm", "-D", "--defined-only", ADDON_IMAGE});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::vector<std::string> symbols;
  // nm ends each line with the symbol's name, after its address and type, so the last word is
  // kept. A second exported name makes the list differ.
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string word, last;
    while (words >> word) last = word;
    symbols.push_back(last);
  }
  EXPECT_EQ(symbols, std::vector<std::string>{"process_refs"}) << run.out;
}

TEST(AddOnImageTest, CarriesItsFileType) {
  // The 34 characters and the literal's closing NUL: the stored value holds that NUL, while
  // GetType gives the text back as a C string.
  const std::string type("application/x-vnd.Be-elfexecutable", 35);
  const auto raw = RawExtendedAttributes(ADDON_IMAGE);
  ASSERT_EQ(raw.count("BEOS:TYPE"), 1u);
  EXPECT_EQ(raw.at("BEOS:TYPE"), StoredValue("MIMS", type));
  const entry_ref ref(ADDON_IMAGE);
  BNode node(&ref);
  BNodeInfo info(&node);
  char text[64];
  ASSERT_EQ(info.GetType(text, sizeof(text)), B_OK);
  EXPECT_STREQ(text, "application/x-vnd.Be-elfexecutable");
}

}  // namespace
