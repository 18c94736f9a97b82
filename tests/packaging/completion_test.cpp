// SPDX-License-Identifier: MIT
// The bash completion of each program: inbox-import's options, folders for
// --boot, files for the options that take one and for the messages, files
// only after "--"; the tools' options, their operands and the types addattr
// takes. Run through bash-completion's own helpers, as bash loads it.
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Installation.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

// Shell words as bash hands them to a completion: split at spaces, with
// '=' a word of its own (it is one of bash's word breaks).
std::vector<std::string> CompletionWords(const std::string& line) {
  std::vector<std::string> words(1);
  for (char c : line) {
    if (c == ' ') {
      if (!words.back().empty()) words.emplace_back();
    } else if (c == '=') {
      if (!words.back().empty()) words.emplace_back();
      words.back() = "=";
      words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  return words;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class CompletionTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    bash_ = ProgramOnPath("bash");
    if (bash_.empty()) GTEST_SKIP() << "bash is not installed";
    if (!PathExists(kBashCompletion)) GTEST_SKIP() << "bash-completion is not installed";
    ASSERT_EQ(::mkdir(PathOf("work").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(PathOf("work/mail").c_str(), 0755), 0);
    WriteFile("work/lunch.eml", "From: a\r\n");
    WriteFile("work/-x.eml", "From: b\r\n");
  }

  // What completing the end of `line` offers, in a folder holding the
  // folder "mail" and the files "lunch.eml" and "-x.eml", by the completion
  // of the program the line begins with.
  std::set<std::string> Complete(const std::string& line) const {
    const std::vector<std::string> words = CompletionWords(line);
    std::string array;
    for (const std::string& word : words) array += " " + Quoted(word);
    const std::string program = words[0];
    std::string function = "_" + program;
    std::replace(function.begin(), function.end(), '-', '_');
    const std::string completion = std::string(SOURCE_DIR) + "/packaging/completions/" + program;
    std::string script = std::string("source ") + kBashCompletion + "\n";
    script += "source " + Quoted(completion) + "\n";
    // The completions ask the program for its options, as a shell finds it.
    script += "PATH=" + Quoted(PROGRAMS_DIR) + ":$PATH\n";
    script += "cd " + Quoted(PathOf("work")) + "\n";
    script += "COMP_LINE=" + Quoted(line) + " COMP_POINT=" + std::to_string(line.size()) + "\n";
    script += "COMP_WORDS=(" + array + ") COMP_CWORD=" + std::to_string(words.size() - 1) + "\n";
    // compopt, which the helpers call, only works under readline: its
    // complaint goes.
    script += function + " " + program + R"( "${COMP_WORDS[COMP_CWORD]}" \
                "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
printf '%s\n' "${COMPREPLY[@]}"
)";
    const ProgramResult run = RunProgram({bash_, "--norc", "--noprofile", "-c", script});
    EXPECT_EQ(run.status, 0) << line << ": " << run.err;
    std::set<std::string> offered;
    for (const std::string& item : LinesOf(run.out))
      if (!item.empty()) offered.insert(item);
    return offered;
  }

  std::string bash_;
};

// Every option of inbox-import, as its table lists them, and "--".
std::set<std::string> EveryOption() {
  const ProgramResult list = RunProgram({HOST_PROGRAM, "--complete"});
  EXPECT_EQ(list.status, 0) << list.err;
  std::set<std::string> options = OptionsOfCompletionList(list.out);
  options.insert("--");
  return options;
}

TEST_F(CompletionTest, OffersWhatEachPlaceOnTheLineTakes) {
  const std::set<std::string> everything = {"mail", "lunch.eml", "-x.eml"};
  const std::set<std::string> kEveryOption = EveryOption();
  ASSERT_GT(kEveryOption.count("--recursive"), 0u);
  const struct {
    const char* line;
    std::set<std::string> offered;
  } cases[] = {
      {"inbox-import -", kEveryOption},
      {"inbox-import --bo", {"--boot"}},
      {"inbox-import --n", {"--no-progress", "--no-sync", "--null"}},
      {"inbox-import --p", {"--progress"}},
      {"inbox-import ", everything},
      {"inbox-import l", {"lunch.eml"}},
      {"inbox-import --boot ", {"mail"}},
      {"inbox-import --boot=", {"mail"}},
      {"inbox-import --boot=m", {"mail"}},
      {"inbox-import --addon ", everything},
      {"inbox-import --files-from l", {"lunch.eml"}},
      {"inbox-import --trace ", everything},
      {"inbox-import --trace=-", {"-x.eml"}},
      {"inbox-import --quiet=", {}},
      {"inbox-import -- -", {"-x.eml"}},
      {"inbox-import --mbox -- ", everything},
      {"inbox-import --boot -- -", kEveryOption},  // "--" names the boot folder there
  };
  for (const auto& c : cases) EXPECT_EQ(Complete(c.line), c.offered) << c.line;
}

TEST_F(CompletionTest, OffersWhatEachPlaceOnAToolsLineTakes) {
  const std::set<std::string> everything = {"mail", "lunch.eml", "-x.eml"};
  const struct {
    const char* line;
    std::set<std::string> offered;
  } cases[] = {
      {"listattr -", {"-l", "--long", "-h", "--help", "--version", "--"}},
      {"listattr ", everything},
      {"listattr -l l", {"lunch.eml"}},
      {"listattr -- -", {"-x.eml"}},
      {"listattr --long=", {}},
      {"catattr --r", {"--raw"}},
      {"catattr ", {}},  // NAME: any attribute's name
      {"catattr -r MAIL:from ", everything},
      {"catattr -- -", {}},  // NAME again, after "--"
      {"catattr -- -name -", {"-x.eml"}},
      {"addattr --t", {"--type"}},
      {"addattr -t ", {"string", "mime", "int32", "time"}},
      {"addattr --type=i", {"int32"}},
      {"addattr -t mime ", {}},     // NAME
      {"addattr BEOS:TYPE ", {}},   // VALUE
      {"addattr BEOS:TYPE -", {}},  // a VALUE may begin with '-'
      {"addattr -t time MAIL:when 0 ", everything},
      {"addattr NAME VALUE file -", {"-x.eml"}},  // options end at NAME
  };
  for (const auto& c : cases) EXPECT_EQ(Complete(c.line), c.offered) << c.line;
}

TEST_F(CompletionTest, OffersTheOptionsTheHostsHelpNamesAndNoOther) {
  const ProgramResult help = RunProgram({HOST_PROGRAM, "--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  const std::set<std::string> offered = Complete("inbox-import -");
  std::set<std::string> named = OptionsInHelp(help.out);
  // And nothing the host does not take.
  named.insert("--");
  EXPECT_EQ(offered, named);
}

}  // namespace
