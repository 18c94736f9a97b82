// SPDX-License-Identifier: MIT
// The zsh completion of inbox-import and inbox-list: each file is read by
// zsh and registered for its program by compinit from its #compdef line;
// what an interactive zsh offers at each place of a line; and the options
// the program's --help names and no other, as zsh itself expands the
// specifications handed to _arguments.
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/Installation.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kFolder = std::string(SOURCE_DIR) + "/packaging/zsh-completions";

class ZshCompletionTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    zsh_ = ProgramOnPath("zsh");
    if (zsh_.empty()) GTEST_SKIP() << "zsh is not installed";
  }

  // What completing the end of `line` offers, in a folder holding the
  // folder "mail" and the files "lunch.eml" and "-x.eml".
  std::set<std::string> Complete(const std::string& line) const {
    const std::string work = PathOf("work");
    if (!PathExists(work)) {
      EXPECT_EQ(::mkdir(work.c_str(), 0755), 0);
      EXPECT_EQ(::mkdir((work + "/mail").c_str(), 0755), 0);
      WriteFile("work/lunch.eml", "From: a\r\n");
      WriteFile("work/-x.eml", "From: b\r\n");
    }
    const std::string script = std::string(SOURCE_DIR) + "/tests/support/zsh-complete.zsh";
    const ProgramResult run = RunProgram(
        {ProgramOnPath("sh"), "-c", "cd \"$1\" && exec timeout 30 \"$2\" -f \"$3\" \"$4\" \"$5\"",
         "sh", work, zsh_, script, kFolder, line},
        "", {"HOME=" + Folder(), "PATH=/usr/bin:/bin"});
    EXPECT_EQ(run.status, 0) << line << ": " << run.err;
    std::set<std::string> offered;
    for (const std::string& item : LinesOf(run.out))
      if (!item.empty()) offered.insert(item);
    return offered;
  }

  ProgramResult Zsh(const std::string& script) const {
    return RunProgram({zsh_, "-f", "-c", script}, "", {"HOME=" + Folder()});
  }

  // The option names of the specifications the completion of `program`
  // hands to _arguments: "(-r --reverse)-r[newest first]" gives "-r",
  // "--boot=[...]:folder:_files -/" gives "--boot".
  std::set<std::string> OptionsOffered(const std::string& program) const {
    const ProgramResult run =
        Zsh("_arguments() { printf '%s\\n' \"$@\" }\n"
            "fpath=(" +
            kFolder +
            " $fpath)\n"
            "autoload -Uz _" +
            program + " && _" + program);
    EXPECT_EQ(run.status, 0) << program << ": " << run.err;
    std::set<std::string> options;
    for (std::string argument : LinesOf(run.out)) {
      if (argument == "-s" || argument == "-S") continue;  // _arguments' own flags
      if (!argument.empty() && argument[0] == '(') argument.erase(0, argument.find(')') + 1);
      if (argument.empty() || argument[0] != '-') continue;  // an operand
      options.insert(argument.substr(0, argument.find_first_of("[=+:")));
    }
    return options;
  }

  std::string zsh_;
};

const char* const kPrograms[] = {"inbox-import", "inbox-list"};

TEST_F(ZshCompletionTest, EachFileIsRegisteredForItsProgram) {
  for (const char* program : kPrograms) {
    const std::string file = kFolder + "/_" + program;
    EXPECT_EQ(RunProgram({zsh_, "-n", file}).status, 0) << file;
  }
  const ProgramResult comps =
      Zsh("fpath=(" + kFolder +
          " $fpath)\n"
          "autoload -Uz compinit && compinit -u -d " +
          PathOf("dump") + "\nprint -r -- $_comps[inbox-import] $_comps[inbox-list]");
  EXPECT_EQ(comps.status, 0) << comps.err;
  EXPECT_EQ(comps.out, "_inbox-import _inbox-list\n");
}

TEST_F(ZshCompletionTest, OffersWhatEachPlaceOnTheLineTakes) {
  const std::set<std::string> everything = {"mail", "lunch.eml", "-x.eml"};
  const struct {
    const char* line;
    std::set<std::string> offered;
  } cases[] = {
      {"inbox-import --bo", {"--boot"}},
      {"inbox-import --n", {"--no-progress", "--no-sync", "--null"}},
      {"inbox-import --sk", {"--skip-known"}},
      {"inbox-import ", everything},
      {"inbox-import l", {"lunch.eml"}},
      {"inbox-import --boot ", {"mail"}},
      {"inbox-import --boot=", {"mail"}},
      {"inbox-import --trace ", everything},
      {"inbox-import -q --tr", {}},  // -q and --trace exclude each other
      {"inbox-import -- -", {"-x.eml"}},
      {"inbox-list --s", {"--since", "--sort", "--status", "--subject"}},
      {"inbox-list --sort ", {"when", "date", "from", "subject", "size", "name"}},
      {"inbox-list --sort=s", {"size", "subject"}},
      {"inbox-list ",
       {"and", "body:", "cc:", "date:", "dup:", "from:", "has:attachment", "id:", "is:unread",
        "not", "or", "status:", "subject:", "to:"}},
      {"inbox-list --folder ", {"mail"}},
      {"inbox-list --boot ", {"mail"}},
      {"inbox-list --width ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Complete(c.line), c.offered) << c.line;
}

// The program's own table of options, as it lists them with --complete.
TEST_F(ZshCompletionTest, OffersTheOptionsOfTheProgramsTableAndNoOther) {
  const struct {
    const char* program;
    const char* path;
  } programs[] = {{"inbox-import", HOST_PROGRAM}, {"inbox-list", INBOX_LIST_PROGRAM}};
  for (const auto& p : programs) {
    const ProgramResult list = RunProgram({p.path, "--complete"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(OptionsOffered(p.program), OptionsOfCompletionList(list.out)) << p.program;
  }
}

}  // namespace
