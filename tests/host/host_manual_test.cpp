// SPDX-License-Identifier: MIT
// The host's man page against the program: the options it describes are
// the ones --help names, no more and no fewer.
#include <set>
#include <string>

#include "tests/support/Installation.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(HostManualTest, TheManPageDescribesTheOptionsOfHelp) {
  const ProgramResult help = RunProgram({HOST_PROGRAM, "--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  const std::set<std::string> ofHelp = OptionsInHelp(help.out);
  ASSERT_GT(ofHelp.count("--mbox"), 0u) << help.out;
  EXPECT_EQ(OptionsOfManPage(ReadFile(std::string(SOURCE_DIR) + "/man/inbox-import.1.scd")),
            ofHelp);
}

}  // namespace
