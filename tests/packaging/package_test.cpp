// The Debian package: cpack -G DEB makes it from the build, and what it
// installs under /usr works where it is unpacked: the programs find their
// library and the add-on image, and convert a sample.
#include <algorithm>
#include <string>
#include <vector>

#include "Installation.h"
#include "TestSupport.h"

namespace {

// Each test builds a package of its own: SetUp runs cpack into the temp folder and leaves the
// .deb's path in package_. From there a test either asks dpkg-deb about the closed package,
// through Contents() and Field(), or calls Unpack() first and then runs what lies under Root().
// Nothing is installed on the machine itself.
class PackageTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    dpkgDeb_ = ProgramOnPath("dpkg-deb");
    if (dpkgDeb_.empty()) GTEST_SKIP() << "dpkg-deb is missing: the package cannot be unpacked";
    // -B sends cpack's output to the temp folder, so a run leaves no package behind in the build
    // folder.
    const ProgramResult made =
        RunProgram({CPACK_PROGRAM, "-G", "DEB", "--config",
                    std::string(BUILD_DIR) + "/CPackConfig.cmake", "-B", PathOf("package")});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    // The file name is not fixed here, so the package is found by its ending. The size test comes
    // first because size() - 4 would wrap round on a shorter name.
    for (const std::string& name : FolderNames(PathOf("package")))
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0)
        package_ = PathOf("package/" + name);
    ASSERT_NE(package_, "") << made.out;
  }

  // The paths the package installs, without the leading "./" and a
  // folder's final '/'.
  std::vector<std::string> Contents() const {
    // EXPECT rather than ASSERT, here and in Field(): gtest's ASSERT macros return without a
    // value, so they fit only void functions such as Unpack().
    const ProgramResult listed = RunProgram({dpkgDeb_, "--contents", package_});
    EXPECT_EQ(listed.status, 0) << listed.err;
    std::vector<std::string> paths;
    for (const std::string& line : LinesOf(listed.out)) {
      // A listing line has mode, owner, size and date before the path, so the path starts after
      // the first " ./".
      const size_t start = line.find(" ./");
      if (start == std::string::npos) continue;
      // A symbolic link is listed as "./a -> b", of which only "a" is kept. Without an arrow
      // find() gives npos, the length stays huge, and substr() stops at the end of the line.
      std::string path = line.substr(start + 3, line.find(" -> ") - start - 3);
      // "usr/bin/" becomes "usr/bin"; the entry for the root, "./", is already empty here and is
      // dropped.
      if (!path.empty() && path.back() == '/') path.pop_back();
      if (!path.empty()) paths.push_back(path);
    }
    return paths;
  }

  std::string Field(const char* name) const {
    const ProgramResult field = RunProgram({dpkgDeb_, "--field", package_, name});
    EXPECT_EQ(field.status, 0) << name << ": " << field.err;
    // "mail\n" gives "mail". For empty output find_last_not_of() gives npos, and adding 1 wraps to
    // 0, so the result is "".
    return field.out.substr(0, field.out.find_last_not_of('\n') + 1);
  }

  // Unpacks the files into Root(), as dpkg would under /.
  void Unpack() const {
    // --extract unpacks the files but runs no maintainer script, so what postinst does is still to
    // come after this.
    const ProgramResult unpacked = RunProgram({dpkgDeb_, "--extract", package_, Root()});
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  }
  std::string Root() const { return PathOf("root"); }
  std::string Unpacked(const std::string& path) const { return Root() + "/" + path; }

  std::string dpkgDeb_;
  std::string package_;
};

bool Has(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST_F(PackageTest, InstallsEverythingUnderUsr) {
  const std::vector<std::string> paths = Contents();
  // With an empty listing the loop below would pass without checking a path.
  ASSERT_FALSE(paths.empty());
  for (const std::string& path : paths) {
    // rfind() from position 0 can match only at the start, so this is a prefix test; the folder
    // "usr" itself passes too.
    EXPECT_EQ(path.rfind("usr", 0), 0u) << path;
    EXPECT_EQ(path.find("/.attributes"), std::string::npos) << "a sidecar packaged: " << path;
  }

  std::vector<std::string> expected = {
      "usr/lib/inbox-import/add-ons/inbox-import.so",
      "usr/lib/inbox-import/lib/libinbox-platform.so.1",
  };
  // Programs, completions and applications come from the build's list and the source folders, so
  // one added there is expected in the package without a change here.
  for (const std::string& program : InstalledProgramNames())
    expected.push_back("usr/bin/" + program);
  for (const std::string& completion :
       FolderNames(std::string(SOURCE_DIR) + "/packaging/completions"))
    expected.push_back("usr/share/bash-completion/completions/" + completion);
  for (const std::string& entry : FolderNames(std::string(SOURCE_DIR) + "/packaging/applications"))
    expected.push_back("usr/share/applications/" + entry);
  for (const std::string& path : expected) EXPECT_TRUE(Has(paths, path)) << path;
}

TEST_F(PackageTest, HasTheManPageOfEveryProgram) {
  if (!MAN_PAGES_BUILT) GTEST_SKIP() << "scdoc was not found at configure time: no man pages";
  const std::vector<std::string> paths = Contents();
  for (const std::string& path : paths) {
    // The prefix is 8 characters long: "usr/bin/catattr" asks for
    // "usr/share/man/man1/catattr.1.gz". The folder "usr/bin" has no final '/' and is passed over.
    if (path.rfind("usr/bin/", 0) != 0) continue;
    EXPECT_TRUE(Has(paths, "usr/share/man/man1/" + path.substr(8) + ".1.gz")) << path;
  }
}

TEST_F(PackageTest, NamesItselfItsMaintainerAndItsDependencies) {
  EXPECT_EQ(Field("Package"), "inbox-import");
  // The whole field must match, so a revision appended to the version would fail.
  EXPECT_EQ(Field("Version"), INBOX_IMPORT_VERSION);
  EXPECT_EQ(Field("Section"), "mail");
  const std::string maintainer = Field("Maintainer");
  EXPECT_NE(maintainer.find('<'), std::string::npos) << maintainer;
  const std::string depends = Field("Depends");
  // Only the names are looked for, since a version bound may follow each in the field.
  for (const char* library : {"libc6", "libstdc++6", "libgcc-s1", "libsqlite3-0", "libgmime-3.0-0"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  const std::string description = Field("Description");
  EXPECT_NE(description.find("inbox"), std::string::npos) << description;
  // Continuation lines keep the leading space of the control format, and it counts towards the 80.
  for (const std::string& line : LinesOf(description)) EXPECT_LE(line.size(), 80u) << line;
}

// The unpacked image carries no file type (a package holds no attributes),
// and nothing needs it: the conversion runs all the same.
TEST_F(PackageTest, TheUnpackedProgramsConvertASample) {
  Unpack();
  for (const std::string& program : InstalledProgramNames()) {
    // A program whose shared library cannot be loaded ends with an error before main(), so --help
    // is enough to show that the loader finds it.
    const ProgramResult help = RunProgram({Unpacked("usr/bin/" + program), "--help"});
    EXPECT_EQ(help.status, 0) << program << ": " << help.err;
  }
  const std::string sample = std::string(SAMPLES_DIR) + "/lunch.eml";
  const std::string boot = PathOf("unpacked-boot");
  // HOME points into the temp folder, which keeps the run away from the user's own home.
  const ProgramResult run = RunProgram({Unpacked("usr/bin/inbox-import"), "--boot", boot, sample},
                                       "", {"TZ=UTC", "HOME=" + PathOf("home")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string inbox = boot + "/home/mail/in";
  // The number in the name is the message's time in seconds, the same 947581500 that MAIL:when
  // holds below.
  ASSERT_EQ(FolderNames(inbox), std::vector<std::string>{"Box Owner _947581500"});
  const std::string message = inbox + "/Box Owner _947581500";
  EXPECT_EQ(ReadFile(message), ReadFile(sample));

  const ProgramResult listed = RunProgram({Unpacked("usr/bin/listattr"), "-l", message});
  EXPECT_EQ(listed.status, 0) << listed.err;
  for (const char* line :
       {"\"BEOS:TYPE\"  = text/x-email", "\"MAIL:from\"  = Box Owner <owner.home>",
        "\"MAIL:to\"  = Friend <friend>", "\"MAIL:subject\"  = Lunch"})
    EXPECT_NE(listed.out.find(line), std::string::npos) << line << " in:\n" << listed.out;
  // The time is printed for the reader's zone, so TZ is fixed to make the text the same on every
  // machine.
  const ProgramResult when =
      RunProgram({Unpacked("usr/bin/catattr"), "MAIL:when", message}, "", {"TZ=UTC"});
  EXPECT_EQ(when.status, 0) << when.err;
  EXPECT_EQ(when.out, message + " : time : 947581500 (Tue Jan 11 09:05:00 2000 UTC)\n");
}

TEST_F(PackageTest, TheMaintainerScriptGivesTheAddonImageItsFileType) {
  Unpack();
  const ProgramResult control = RunProgram({dpkgDeb_, "--control", package_, PathOf("control")});
  ASSERT_EQ(control.status, 0) << control.err;
  const std::string image = Unpacked("usr/lib/inbox-import/add-ons/inbox-import.so");
  const std::string catattr = Unpacked("usr/bin/catattr");
  // Status 1 means the attribute is missing. Without this check the type found later would not
  // prove that postinst set it.
  ASSERT_EQ(RunProgram({catattr, "BEOS:TYPE", image}).status, 1)
      << "the unpacked image has a file type before the script ran";

  // dpkg runs the scripts with DPKG_ROOT naming the root it installs into.
  const std::vector<std::string> root = {"DPKG_ROOT=" + Root()};
  // The script is started by its own path, not handed to sh, so its execute permission and its
  // first line are tested too.
  const ProgramResult configured = RunProgram({PathOf("control/postinst"), "configure"}, "", root);
  EXPECT_EQ(configured.status, 0) << configured.err;
  const ProgramResult type = RunProgram({catattr, "BEOS:TYPE", image});
  EXPECT_EQ(type.out, image + " : mime : application/x-vnd.Be-elfexecutable\n") << type.err;

  const ProgramResult removing = RunProgram({PathOf("control/prerm"), "remove"}, "", root);
  EXPECT_EQ(removing.status, 0) << removing.err;
  // Nothing but the image may be left: dpkg removes what it installed, and a leftover of the
  // scripts would keep the folder from going.
  EXPECT_EQ(FolderNames(Unpacked("usr/lib/inbox-import/add-ons"), true),
            std::vector<std::string>{"inbox-import.so"});
}

}  // namespace
