// SPDX-License-Identifier: MIT
// Every program an installation has answers --version and --help as Linux
// programs do, refuses a wrong option with status 2, and has a man page:
// a user moving between them meets one habit.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/Installation.h"
#include "tests/support/TestSupport.h"

namespace {

std::string ProgramPath(const std::string& name) { return std::string(PROGRAMS_DIR) + "/" + name; }

// Without a newline, find gives npos and substr then returns the whole text, so one unterminated
// line and an empty text both work.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The other tests loop over InstalledProgramNames() and would pass without checking anything if it
// came back empty; requiring these four names makes that case fail here.
TEST(ProgramsTest, TheBuildListsEveryProgram) {
  const std::vector<std::string> names = InstalledProgramNames();
  for (const char* expected : {"inbox-import", "listattr", "catattr", "addattr"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  for (const std::string& name : names)
    EXPECT_EQ(::access(ProgramPath(name).c_str(), X_OK), 0) << ProgramPath(name);
}

TEST(ProgramsTest, EveryProgramAnswersVersionWithTheProjectVersion) {
  for (const std::string& name : InstalledProgramNames()) {
    const ProgramResult run = RunProgram({ProgramPath(name), "--version"});
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    const std::string line = FirstLine(run.out);
    EXPECT_NE(line.find(name), std::string::npos) << name << ": " << run.out;
    EXPECT_NE(line.find(INBOX_IMPORT_VERSION), std::string::npos) << name << ": " << run.out;
    EXPECT_EQ(run.err, "") << name;
  }
}

TEST(ProgramsTest, EveryProgramAnswersHelpWithUsageOptionsAndExitStatus) {
  for (const std::string& name : InstalledProgramNames()) {
    // Both spellings must meet the same checks, so the answer to -h has to mention --help as well.
    for (const char* option : {"--help", "-h"}) {
      const ProgramResult run = RunProgram({ProgramPath(name), option});
      EXPECT_EQ(run.status, 0) << name << " " << option << ": " << run.err;
      const std::string usage = FirstLine(run.out);
      // With a start position of 0, rfind can match only at the very beginning: the result is 0
      // for a line that opens with the usage text and npos for any other.
      EXPECT_EQ(usage.rfind("Usage: ", 0), 0u) << name << " " << option << ": " << usage;
      EXPECT_NE(usage.find(name), std::string::npos) << name << " " << option << ": " << usage;
      EXPECT_NE(run.out.find("--help"), std::string::npos) << name << " " << option;
      EXPECT_NE(run.out.find("Exit status"), std::string::npos) << name << " " << option;
      EXPECT_EQ(run.err, "") << name << " " << option;
    }
  }
}

TEST(ProgramsTest, EveryProgramRefusesAnUnknownOptionWithStatusTwo) {
  for (const std::string& name : InstalledProgramNames()) {
    // The operand is there so that a refusal cannot be put down to a missing file name; the
    // message must also name the option.
    const ProgramResult run = RunProgram({ProgramPath(name), "--no-such-option", "file"});
    EXPECT_EQ(run.status, 2) << name << ": " << run.err;
    EXPECT_NE(run.err.find(name + ": "), std::string::npos) << name << ": " << run.err;
    EXPECT_NE(run.err.find("--no-such-option"), std::string::npos) << name << ": " << run.err;
    EXPECT_EQ(run.out, "") << name;
  }
}

// Needs only the source tree, so unlike the next test it also runs where scdoc was not found.
TEST(ProgramsTest, EveryProgramHasAManPageSource) {
  for (const std::string& name : InstalledProgramNames()) {
    const std::string page = std::string(SOURCE_DIR) + "/man/" + name + ".1.scd";
    EXPECT_EQ(::access(page.c_str(), R_OK), 0) << page;
  }
}

TEST(ProgramsTest, EveryManPageIsBuiltIntoRoffAndCompressed) {
  if (!MAN_PAGES_BUILT) GTEST_SKIP() << "scdoc was not found at configure time";
  for (const std::string& source : FolderNames(std::string(SOURCE_DIR) + "/man")) {
    const size_t suffix = source.rfind(".scd");
    // Keeps names that end in .scd: in "inbox-import.1.scd" the suffix starts at 14, and 14 + 4 is
    // the full length of 18. The page is then "inbox-import.1", which the last dot splits into
    // "inbox-import" and "1".
    if (suffix == std::string::npos || suffix + 4 != source.size()) continue;
    const std::string page = source.substr(0, suffix);  // NAME.SECTION
    const std::string name = page.substr(0, page.rfind('.'));
    const std::string section = page.substr(page.rfind('.') + 1);
    const std::string roff = ReadFile(std::string(BUILD_DIR) + "/man/" + page);
    // The leading newline ties the match to the start of a line, and means the title cannot be the
    // first line of the page.
    EXPECT_NE(roff.find("\n.TH \"" + name + "\" \"" + section + "\""), std::string::npos) << page;
    EXPECT_NE(roff.find("\n.SH NAME\n"), std::string::npos) << page;
    // Checks only that the compressed page has content; it is not unpacked or compared with the
    // roff.
    EXPECT_FALSE(ReadFile(std::string(BUILD_DIR) + "/man/" + page + ".gz").empty()) << page;
  }
}

}  // namespace
