// SPDX-License-Identifier: MIT
// The command line as every program reads it, for a made-up program with
// a flag, an option with a value it may refuse, and one without a letter.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/CommandLine.h"
#include "tests/support/CommandLineReading.h"

namespace {

// The rows of probe: a flag, an option with a value it may refuse, and one
// without a letter.
const std::vector<OptionRow> kRows = {
    {'f', "flag", nullptr, "a flag"},
    {'v', "value", "VALUE", "a value"},
    {0, "level", "N", "a level"},
    {'h', kHelpName, nullptr, "show this text and exit"},
    {0, kVersionName, nullptr, "show the version and exit"},
};

// Builds the same made-up program for each call, so the tests differ only in their arguments and
// in optionsEndAtOperand. The {true, ' '} is the help layout: long names stand in one column even
// where an option has no letter, and a space parts a name from its value, as in "      --level N".
ProgramCommandLine Program(bool optionsEndAtOperand = false) {
  return {"probe",
          "probe 9.9\n",
          "Usage: probe [-f] [-v VALUE] [--level N] [FILE]...\n",
          kRows,
          "Exit status: 0.\n",
          {true, ' '},
          optionsEndAtOperand};
}

// What one reading came to, and what it took and said.
struct Reading {
  std::optional<int> exitStatus;   // empty: the program goes on
  std::vector<std::string> taken;  // "f", "v=VALUE", "level=N", in order
  std::vector<std::string> operands;
  std::string out;
  std::string err;
};

// Runs one reading and gathers all that it left behind. The arguments are those after the
// program's name. The name is passed with a folder in front, yet the tests expect messages to
// begin with plain "probe:", so the path must not show in them.
Reading Read(const ProgramCommandLine& program, std::vector<std::string> arguments) {
  Reading reading;
  // Options are known here by their position in kRows: 0 is the flag, 1 is --value, and a later
  // row is written down as "level=". Moving a row in kRows means changing this too. For the flag
  // the value is not looked at, since that row takes none.
  const auto Take = [&reading](size_t row, const char* value) {
    if (row == 0) {
      reading.taken.push_back("f");
      return Done();
    }
    // A refused value is not written down. The reason given here comes out on standard error after
    // "probe: ", and the reading ends as a usage error.
    if (std::strcmp(value, "bad") == 0) return Done::Not("not a value: 'bad'");
    reading.taken.push_back((row == 1 ? "v=" : "level=") + std::string(value));
    return Done();
  };
  const CommandLineReading read =
      ReadArguments("/some/where/probe", std::move(arguments), [&](int argc, char** argv) {
        return ReadCommandLine(argc, argv, program, Take, &reading.operands);
      });
  reading.exitStatus = read.exitStatus;
  reading.out = read.out;
  reading.err = read.err;
  return reading;
}

// "-fv one" is the flag and then -v, which takes the next argument as its value. "--lev=3" is a
// unique beginning of --level. After "--" nothing is an option, so "-f" and "--help" end up among
// the operands and no help is written.
TEST(CommandLineTest, OptionsAndOperandsInAnyOrderEachTakenInTurn) {
  // getopt_long keeps its place in globals such as optind, so a reading that left them as they
  // were would go wrong only in the second round.
  for (int round = 0; round < 2; ++round) {  // a second reading starts afresh
    const Reading reading = Read(
        Program(), {"a", "-fv", "one", "b", "--lev=3", "--value", "two", "--", "-f", "--help"});
    EXPECT_FALSE(reading.exitStatus.has_value()) << reading.err;
    EXPECT_EQ(reading.taken, (std::vector<std::string>{"f", "v=one", "level=3", "v=two"}));
    EXPECT_EQ(reading.operands, (std::vector<std::string>{"a", "b", "-f", "--help"}));
    EXPECT_EQ(reading.out + reading.err, "");
  }
}

// In getopt's option letters a leading '+' stops the reading at the first operand. Here "name" is
// that operand, so "-v" and "x" stay operands and no value is taken.
TEST(CommandLineTest, APlusEndsTheOptionsAtTheFirstOperand) {
  const Reading reading = Read(Program(true), {"-f", "name", "-v", "x"});
  EXPECT_FALSE(reading.exitStatus.has_value()) << reading.err;
  EXPECT_EQ(reading.taken, (std::vector<std::string>{"f"}));
  EXPECT_EQ(reading.operands, (std::vector<std::string>{"name", "-v", "x"}));
  EXPECT_EQ(Read(Program(true), {"-v"}).err,
            "probe: option requires an argument -- 'v'\n"
            "Try 'probe --help' for more information.\n");
}

TEST(CommandLineTest, HelpVersionOrTheCompletionListIsWrittenAndEndsTheProgram) {
  const std::string usage = UsageText(Program());
  // The widest entry, "  -v, --value VALUE", has 19 characters. Two spaces follow it, so each
  // description starts after 21 characters.
  EXPECT_EQ(usage,
            "Usage: probe [-f] [-v VALUE] [--level N] [FILE]...\n"
            "  -f, --flag         a flag\n"
            "  -v, --value VALUE  a value\n"
            "      --level N      a level\n"
            "  -h, --help         show this text and exit\n"
            "      --version      show the version and exit\n"
            "Exit status: 0.\n");
  // One spelling to a line, with the value's name behind it where one is taken. --complete does
  // not list itself.
  const std::string completions =
      "-f\n--flag\n-v VALUE\n--value VALUE\n--level N\n-h\n--help\n--version\n";
  // Help wins over the version whichever comes first, and an operand such as "file" does not keep
  // it from being shown.
  const struct {
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      {{"--help"}, usage},
      {{"-fh", "file"}, usage},
      {{"--he"}, usage},  // a unique abbreviation stands for the option
      {{"--version"}, "probe 9.9\n"},
      {{"--version", "-h"}, usage},
      {{"--help", "--version"}, usage},
      {{"--complete"}, completions},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    const Reading reading = Read(Program(), c.arguments);
    // An empty exitStatus is not equal to 0, so this also fails if the program would have gone on.
    EXPECT_EQ(reading.exitStatus, 0) << shown;
    EXPECT_EQ(reading.out, c.out) << shown;
    EXPECT_EQ(reading.err, "") << shown;
  }
}

// A mistake anywhere on the line outweighs a request for help or the version, before or after it.
// With "-h -x" the help must therefore wait until the whole line has been read, and with "--help
// -v bad" the value is still offered to Take and refused.
TEST(CommandLineTest, AWrongCommandLineIsSaidInGetoptsWordsAndIsAUsageError) {
  const std::string hint = "Try 'probe --help' for more information.\n";
  const struct {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"--bogus", "-h"}, "probe: unrecognized option '--bogus'\n"},
      {{"-h", "-x"}, "probe: invalid option -- 'x'\n"},
      {{"--version", "-v"}, "probe: option requires an argument -- 'v'\n"},
      {{"--level"}, "probe: option '--level' requires an argument\n"},
      {{"--flag=yes"}, "probe: option '--flag' doesn't allow an argument\n"},
      {{"--help", "-v", "bad"}, "probe: not a value: 'bad'\n"},
      {{"--\x1B[2J"}, "probe: unrecognized option '--\x1B[2J'\n"},
      // --complete is heard alone and spelled out, so that it leaves the
      // abbreviations of the program's own options as they were.
      {{"--complete", "file"}, "probe: unrecognized option '--complete'\n"},
      {{"--comp"}, "probe: unrecognized option '--comp'\n"},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    const Reading reading = Read(Program(), c.arguments);
    EXPECT_EQ(reading.exitStatus, kUsageError) << shown;
    EXPECT_EQ(reading.err, c.said + hint) << shown;
    // Nothing may reach standard output, not even the help that some of these lines ask for.
    EXPECT_EQ(reading.out, "") << shown;
  }
}

// A program that finds its operands wrong after the reading gets the same form of message and
// hint, and the status to exit with as the return value.
TEST(CommandLineTest, WrongOperandsAreSaidAsAWrongOption) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SayUsageError(Program(), "no FILE given"), kUsageError);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "probe: no FILE given\nTry 'probe --help' for more information.\n");
}

}  // namespace
