// SPDX-License-Identifier: MIT
// The licence: the MIT text at the root, and the SPDX line near the top of
// every source file, script and build file git tracks, so that a file
// copied out of the tree still says under what terms.
#include <set>
#include <string>

#include "tests/support/FileChecks.h"
#include "tests/support/Installation.h"
#include "tests/support/Programs.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr char kSpdxLine[] = "SPDX-License-Identifier: MIT";

// Files that are data rather than code: messages, golden listings, fuzz
// inputs, prose, and the Debian files whose format has a place of its own
// for the licence (copyright) or none for a comment.
bool IsData(const std::string& path) {
  static const char* const kDataFolders[] = {"samples/", "tests/data/", "fuzz/seeds/",
                                             "debian/source/"};
  for (const char* folder : kDataFolders)
    if (path.rfind(folder, 0) == 0) return true;
  static const std::set<std::string> kDataFiles = {"LICENSE", "debian/copyright",
                                                   "debian/changelog"};
  if (kDataFiles.count(path)) return true;
  const std::string::size_type dot = path.rfind('.');
  const std::string ending = dot == std::string::npos ? "" : path.substr(dot);
  return ending == ".md" || ending == ".eml" || ending == ".mbox" || ending == ".listing" ||
         (ending == ".txt" && path.find("CMakeLists.txt") == std::string::npos);
}

// The first lines of a file, where a licence line belongs (after a
// shebang, a "#compdef" or a man page's title line).
std::string Head(const std::string& text) {
  std::string::size_type end = 0;
  for (int line = 0; line < 3 && end != std::string::npos; ++line)
    end = text.find('\n', end == 0 ? 0 : end + 1);
  return text.substr(0, end);
}

TEST(LicenceTest, TheMitLicenceIsAtTheRoot) {
  const std::string licence = ReadFile(std::string(SOURCE_DIR) + "/LICENSE");
  EXPECT_EQ(licence.rfind("MIT License", 0), 0u);
  EXPECT_NE(licence.find("The inbox-import authors"), std::string::npos);
  EXPECT_NE(licence.find("THE SOFTWARE IS PROVIDED \"AS IS\""), std::string::npos);
}

TEST(LicenceTest, EverySourceScriptAndBuildFileCarriesTheSpdxLine) {
  const std::string git = ProgramOnPath("git");
  if (git.empty()) GTEST_SKIP() << "git is not installed";
  const ProgramResult files = RunProgram({git, "-C", SOURCE_DIR, "ls-files"});
  if (files.status != 0) GTEST_SKIP() << "the source tree is no git checkout: " << files.err;
  int checked = 0;
  for (const std::string& path : LinesOf(files.out)) {
    if (IsData(path)) continue;
    ++checked;
    const std::string text = ReadFile(std::string(SOURCE_DIR) + "/" + path);
    EXPECT_NE(Head(text).find(kSpdxLine), std::string::npos) << path;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
