// SPDX-License-Identifier: MIT
// Each program's options as its own table lists them (--complete) against
// what tells a user of them: its --help, its man page, its part of the
// README. An option added to a table and not described, or described and
// not in the table, fails here.
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Installation.h"
#include "tests/support/TestSupport.h"

namespace {

std::string ProgramPath(const std::string& name) { return std::string(PROGRAMS_DIR) + "/" + name; }

std::set<std::string> Spellings(const std::vector<std::vector<std::string>>& options) {
  std::set<std::string> spellings;
  for (const auto& option : options) spellings.insert(option.begin(), option.end());
  return spellings;
}

// The README's part on `program`: from its heading to the next heading of
// a program or a chapter.
std::string ReadmePart(const std::string& readme, const std::string& program) {
  const size_t start = readme.find("\n### " + program + "\n");
  if (start == std::string::npos) return "";
  const size_t next = std::min(readme.find("\n### ", start + 1), readme.find("\n## ", start + 1));
  return readme.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

// The options the README's part names where it sets them out: in its
// synopsis (the first block of code) and in the first column of its
// table of options.
std::set<std::string> OptionsOfReadmePart(const std::string& part) {
  std::string where;
  const size_t code = part.find("\n```\n");
  if (code != std::string::npos) where = part.substr(code, part.find("\n```", code + 4) - code);
  for (const std::string& line : LinesOf(part))
    if (line.rfind("| `-", 0) == 0) where += "\n" + line.substr(0, line.find(" | "));
  static const std::regex kOption("(^|[^a-z0-9-])(--?[a-z0-9][a-z0-9-]*)");
  std::set<std::string> options;
  for (auto it = std::sregex_iterator(where.begin(), where.end(), kOption);
       it != std::sregex_iterator(); ++it)
    options.insert((*it)[2]);
  return options;
}

TEST(DocumentedOptionsTest, HelpNamesEachOptionOfTheTable) {
  for (const std::string& name : InstalledProgramNames()) {
    const ProgramResult help = RunProgram({ProgramPath(name), "--help"});
    ASSERT_EQ(help.status, 0) << name << ": " << help.err;
    EXPECT_EQ(OptionsInHelp(help.out), Spellings(OptionsOfProgram(name))) << name;
  }
}

TEST(DocumentedOptionsTest, TheManPageDescribesExactlyTheOptionsOfTheTable) {
  for (const std::string& name : InstalledProgramNames()) {
    const std::string page = ReadFile(std::string(SOURCE_DIR) + "/man/" + name + ".1.scd");
    EXPECT_EQ(OptionsOfManPage(page), Spellings(OptionsOfProgram(name))) << name;
  }
}

// inbox-list's page as well as the host's: what --help names, no more and
// no fewer.
TEST(DocumentedOptionsTest, TheManPageDescribesTheOptionsOfHelp) {
  for (const std::string& name : InstalledProgramNames()) {
    const ProgramResult help = RunProgram({ProgramPath(name), "--help"});
    ASSERT_EQ(help.status, 0) << name << ": " << help.err;
    const std::string page = ReadFile(std::string(SOURCE_DIR) + "/man/" + name + ".1.scd");
    EXPECT_EQ(OptionsOfManPage(page), OptionsInHelp(help.out)) << name;
  }
}

// The README names each option once in one of its spellings, --help and
// --version, which every program takes, aside; and names no other.
TEST(DocumentedOptionsTest, TheReadmeNamesExactlyTheOptionsOfTheTable) {
  const std::string readme = ReadFile(std::string(SOURCE_DIR) + "/README.md");
  for (const std::string& name : InstalledProgramNames()) {
    const std::string part = ReadmePart(readme, name);
    ASSERT_NE(part, "") << name << " has no part of its own in the README";
    const std::set<std::string> named = OptionsOfReadmePart(part);
    const std::vector<std::vector<std::string>> options = OptionsOfProgram(name);
    for (const std::string& option : named)
      EXPECT_EQ(Spellings(options).count(option), 1u) << name << ": the README names " << option;
    for (const std::vector<std::string>& option : options) {
      if (option.back() == "--help" || option.back() == "--version") continue;
      bool found = false;
      for (const std::string& spelling : option) found = found || named.count(spelling) > 0;
      EXPECT_TRUE(found) << name << ": the README does not name " << option.back();
    }
  }
}

}  // namespace
