// SPDX-License-Identifier: MIT
// The host's man page against the program: the options it describes are
// the ones --help names, no more and no fewer.
#include <set>
#include <string>

#include "tests/support/Installation.h"
#include "tests/support/TestSupport.h"

namespace {

bool IsOptionCharacter(char c) {
  return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// Adds the options set in bold in `line` ("*--boot*", "*-0*") to `options`.
void AddBoldOptions(const std::string& line, std::set<std::string>* options) {
  for (size_t at = line.find('*'); at != std::string::npos; at = line.find('*', at + 1)) {
    if (at + 1 >= line.size() || line[at + 1] != '-') continue;
    size_t end = at + 1;
    while (end < line.size() && IsOptionCharacter(line[end])) ++end;
    if (end == line.size() || line[end] != '*') continue;
    options->insert(line.substr(at + 1, end - at - 1));
    at = end;  // the closing star opens no other word
  }
}

// The options the man page's OPTIONS section describes: the bold words of
// its item lines ("*-0*, *--null*", "*--boot* _DIR_").
std::set<std::string> OptionsOfManPage(const std::string& page) {
  const size_t start = page.find("\n# OPTIONS\n");
  const size_t end = page.find("\n# ", start + 1);
  std::set<std::string> options;
  if (start == std::string::npos) return options;
  for (const std::string& line : LinesOf(page.substr(start, end - start))) {
    if (line.empty() || line[0] != '*') continue;  // descriptions are indented
    AddBoldOptions(line, &options);
  }
  return options;
}

TEST(HostManualTest, TheManPageDescribesTheOptionsOfHelp) {
  const ProgramResult help = RunProgram({HOST_PROGRAM, "--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  const std::set<std::string> ofHelp = OptionsInHelp(help.out);
  ASSERT_GT(ofHelp.count("--mbox"), 0u) << help.out;
  EXPECT_EQ(OptionsOfManPage(ReadFile(std::string(SOURCE_DIR) + "/man/inbox-import.1.scd")),
            ofHelp);
}

}  // namespace
