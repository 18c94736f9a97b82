// SPDX-License-Identifier: MIT
// The installation the Debian package is made of: `cmake --install` under
// /usr into a staging folder, made once for these tests by
// StageInstall.cmake beside it, as debian/rules makes it. What it holds, that it
// holds no development link and no attribute sidecar, that the run paths
// reach the private library from where the files lie, that the staged
// programs convert and list a sample, and what the maintainer scripts do.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Installation.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrivateFolder[] = "usr/lib/inbox-import";
constexpr char kAddonImage[] = "usr/lib/inbox-import/add-ons/inbox-import.so";
// Loaded by the programs when they first read a text (never linked to).
constexpr char kMimeModule[] = "usr/lib/inbox-import/libinbox-mime.so";

class InstallTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (!PathExists(Staged("usr/bin/inbox-import")))
      GTEST_SKIP() << "no staged installation in " << INSTALL_STAGING
                   << ": ctest makes it first (the test install-staging)";
  }

  static std::string Staged(const std::string& path) {
    return std::string(INSTALL_STAGING) + "/" + path;
  }

  // Every path staged, relative to the staging folder, folders too.
  static std::vector<std::string> StagedPaths() {
    std::vector<std::string> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(INSTALL_STAGING))
      paths.push_back(entry.path().lexically_relative(INSTALL_STAGING).string());
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // The RUNPATH an ELF file names, as readelf shows it; "" when none.
  static std::string RunPathOf(const std::string& path) {
    const ProgramResult shown = RunProgram({ProgramOnPath("readelf"), "--dynamic", path});
    EXPECT_EQ(shown.status, 0) << path << ": " << shown.err;
    const size_t tag = shown.out.find("(RUNPATH)");
    if (tag == std::string::npos) return "";
    const size_t start = shown.out.find('[', tag) + 1;
    return shown.out.substr(start, shown.out.find(']', start) - start);
  }
};

bool Has(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST_F(InstallTest, InstallsEveryPartUnderUsrAndNothingForDevelopers) {
  const std::vector<std::string> paths = StagedPaths();
  std::vector<std::string> expected = {kAddonImage, kMimeModule,
                                       "usr/lib/inbox-import/libinbox-platform.so.1",
                                       "usr/share/zsh/vendor-completions/_inbox-import",
                                       "usr/share/zsh/vendor-completions/_inbox-list"};
  for (const std::string& program : InstalledProgramNames()) {
    expected.push_back("usr/bin/" + program);
    expected.push_back("usr/share/bash-completion/completions/" + program);
    if (MAN_PAGES_BUILT) expected.push_back("usr/share/man/man1/" + program + ".1.gz");
  }
  for (const std::string& entry : FolderNames(std::string(SOURCE_DIR) + "/packaging/applications"))
    expected.push_back("usr/share/applications/" + entry);
  for (const std::string& path : expected) EXPECT_TRUE(Has(paths, path)) << path;

  for (const std::string& path : paths) {
    EXPECT_EQ(path.rfind("usr", 0), 0u) << path;
    EXPECT_EQ(path.find("/.attributes"), std::string::npos) << "a sidecar staged: " << path;
    EXPECT_NE(path, "usr/lib/inbox-import/lib") << "the private folder repeats lib/";
    if (path != kAddonImage && path != kMimeModule) {
      EXPECT_EQ(path.find(".so", path.size() - 3), std::string::npos)
          << "a development link or unversioned library: " << path;
    }
    EXPECT_EQ(path.rfind("usr/include", 0), std::string::npos) << path;
  }
}

// Each run path, read from where the file lies, is the private folder: no
// build folder, no system folder, nothing else.
TEST_F(InstallTest, TheRunPathsReachThePrivateLibraryFromWhereTheFilesLie) {
  if (ProgramOnPath("readelf").empty()) GTEST_SKIP() << "readelf (binutils) is missing";
  std::vector<std::string> files = {kAddonImage};
  for (const std::string& program : InstalledProgramNames()) files.push_back("usr/bin/" + program);
  const fs::path privateFolder = fs::canonical(Staged(kPrivateFolder));
  for (const std::string& file : files) {
    const std::string runPath = RunPathOf(Staged(file));
    ASSERT_EQ(runPath.rfind("$ORIGIN/", 0), 0u) << file << ": " << runPath;
    const fs::path origin = fs::path(Staged(file)).parent_path();
    EXPECT_EQ(fs::weakly_canonical(origin / runPath.substr(8)), privateFolder)
        << file << ": " << runPath;
  }
}

// The staged files carry no file type (a package holds no attributes), and
// nothing needs it: the conversion runs all the same, and inbox-list
// lists what it made.
TEST_F(InstallTest, TheInstalledProgramsConvertAndListASample) {
  for (const std::string& program : InstalledProgramNames()) {
    const ProgramResult help = RunProgram({Staged("usr/bin/" + program), "--help"});
    EXPECT_EQ(help.status, 0) << program << ": " << help.err;
  }
  const std::string sample = std::string(SAMPLES_DIR) + "/lunch.eml";
  const std::vector<std::string> environment = {"TZ=UTC", "HOME=" + PathOf("home")};
  const ProgramResult run =
      RunProgram({Staged("usr/bin/inbox-import"), "--boot", Boot(), sample}, "", environment);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(FolderNames(Inbox()), std::vector<std::string>{"Box Owner _947599500"});
  const std::string message = Inbox() + "/Box Owner _947599500";
  EXPECT_EQ(ReadFile(message), ReadFile(sample));

  const ProgramResult listed = RunProgram({Staged("usr/bin/listattr"), "-l", message});
  EXPECT_EQ(listed.status, 0) << listed.err;
  for (const char* line :
       {"\"BEOS:TYPE\"  = text/x-email", "\"MAIL:from\"  = Box Owner <owner.home>",
        "\"MAIL:to\"  = Friend <friend>", "\"MAIL:subject\"  = Lunch"})
    EXPECT_NE(listed.out.find(line), std::string::npos) << line << " in:\n" << listed.out;
  const ProgramResult when =
      RunProgram({Staged("usr/bin/catattr"), "MAIL:when", message}, "", {"TZ=UTC"});
  EXPECT_EQ(when.status, 0) << when.err;
  EXPECT_EQ(when.out, message + " : time : 947599500 (Tue Jan 11 14:05:00 2000 UTC)\n");

  const ProgramResult inbox =
      RunProgram({Staged("usr/bin/inbox-list"), "--boot", Boot()}, "", environment);
  EXPECT_EQ(inbox.status, 0) << inbox.err;
  EXPECT_NE(inbox.out.find("Box Owner"), std::string::npos) << inbox.out;
  EXPECT_NE(inbox.out.find("Lunch"), std::string::npos) << inbox.out;
}

// dpkg runs the maintainer scripts with DPKG_ROOT naming the root it
// installs into: here a copy of the staged tree, so that the shared one
// keeps its image untyped.
TEST_F(InstallTest, TheMaintainerScriptsGiveTheAddonImageItsFileTypeAndTakeItAway) {
  const std::string root = PathOf("root");
  const ProgramResult copied = RunProgram({ProgramOnPath("cp"), "-a", INSTALL_STAGING, root});
  ASSERT_EQ(copied.status, 0) << copied.err;
  const std::string image = root + "/" + kAddonImage;
  const std::string catattr = root + "/usr/bin/catattr";
  ASSERT_EQ(RunProgram({catattr, "BEOS:TYPE", image}).status, 1)
      << "the staged image has a file type before the script ran";

  const std::string scripts = std::string(SOURCE_DIR) + "/debian/inbox-import.";
  const std::vector<std::string> environment = {"DPKG_ROOT=" + root};
  const ProgramResult configured =
      RunProgram({ProgramOnPath("sh"), scripts + "postinst", "configure"}, "", environment);
  EXPECT_EQ(configured.status, 0) << configured.err;
  const ProgramResult type = RunProgram({catattr, "BEOS:TYPE", image});
  EXPECT_EQ(type.out, image + " : mime : application/x-vnd.Be-elfexecutable\n") << type.err;

  const ProgramResult removing =
      RunProgram({ProgramOnPath("sh"), scripts + "prerm", "remove"}, "", environment);
  EXPECT_EQ(removing.status, 0) << removing.err;
  EXPECT_EQ(FolderNames(root + "/usr/lib/inbox-import/add-ons", true),
            std::vector<std::string>{"inbox-import.so"});
}

}  // namespace
