// SPDX-License-Identifier: MIT
// The command line as every program reads it, for a made-up program with
// a flag, an option with a value it may refuse, and one without a letter.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/CommandLine.h"

namespace {

constexpr int kLevel = 0x100;

ProgramCommandLine Program(UsageErrorWords words, const char* letters = "fv:") {
  return {"probe",
          "Usage: probe [-f] [-v VALUE] [--level N] [FILE]...\n",
          "probe 9.9\n",
          letters,
          {{"flag", no_argument, nullptr, 'f'},
           {"value", required_argument, nullptr, 'v'},
           {"level", required_argument, nullptr, kLevel}},
          words};
}

// What one reading came to, and what it took and said.
struct Reading {
  std::optional<int> exitStatus;   // empty: the program goes on
  std::vector<std::string> taken;  // "f", "v=VALUE", "level=N", in order
  std::vector<std::string> operands;
  std::string out;
  std::string err;
};

Reading Read(const ProgramCommandLine& program, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/some/where/probe");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  const std::vector<char*> given = argv;
  argv.push_back(nullptr);

  Reading reading;
  const auto Take = [&reading](int option, const char* value) {
    if (option == 'f') {
      reading.taken.push_back("f");
      return Done();
    }
    if (std::strcmp(value, "bad") == 0) return Done::Not("not a value: 'bad'");
    reading.taken.push_back((option == 'v' ? "v=" : "level=") + std::string(value));
    return Done();
  };
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const Parsed parsed = ReadCommandLine(static_cast<int>(given.size()), argv.data(), program, Take,
                                        &reading.operands);
  reading.out = ::testing::internal::GetCapturedStdout();
  reading.err = ::testing::internal::GetCapturedStderr();
  if (parsed.ExitNow()) reading.exitStatus = parsed.ExitStatus();
  EXPECT_EQ(std::vector<char*>(argv.begin(), argv.end() - 1), given)
      << "the arguments are left in their order, the program's path first";
  return reading;
}

TEST(CommandLineTest, OptionsAndOperandsInAnyOrderEachTakenInTurn) {
  for (const UsageErrorWords words : {UsageErrorWords::kGetopt, UsageErrorWords::kShort}) {
    for (int round = 0; round < 2; ++round) {  // a second reading starts afresh
      const Reading reading = Read(Program(words), {"a", "-fv", "one", "b", "--lev=3", "--value",
                                                    "two", "--", "-f", "--help"});
      EXPECT_FALSE(reading.exitStatus.has_value()) << reading.err;
      EXPECT_EQ(reading.taken, (std::vector<std::string>{"f", "v=one", "level=3", "v=two"}));
      EXPECT_EQ(reading.operands, (std::vector<std::string>{"a", "b", "-f", "--help"}));
      EXPECT_EQ(reading.out + reading.err, "");
    }
  }
}

TEST(CommandLineTest, APlusEndsTheOptionsAtTheFirstOperand) {
  for (const UsageErrorWords words : {UsageErrorWords::kGetopt, UsageErrorWords::kShort}) {
    const Reading reading = Read(Program(words, "+fv:"), {"-f", "name", "-v", "x"});
    EXPECT_FALSE(reading.exitStatus.has_value()) << reading.err;
    EXPECT_EQ(reading.taken, (std::vector<std::string>{"f"}));
    EXPECT_EQ(reading.operands, (std::vector<std::string>{"name", "-v", "x"}));
  }
  // The short words still tell a missing value from an unknown option.
  EXPECT_EQ(Read(Program(UsageErrorWords::kShort, "+fv:"), {"-v"}).err,
            "probe: option -v needs a value\nTry 'probe --help'.\n");
}

TEST(CommandLineTest, HelpOrVersionIsWrittenAndEndsTheProgram) {
  const std::string usage = Program(UsageErrorWords::kGetopt).usage;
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
  };
  for (const UsageErrorWords words : {UsageErrorWords::kGetopt, UsageErrorWords::kShort}) {
    for (const auto& c : cases) {
      const std::string shown = ::testing::PrintToString(c.arguments);
      const Reading reading = Read(Program(words), c.arguments);
      EXPECT_EQ(reading.exitStatus, 0) << shown;
      EXPECT_EQ(reading.out, c.out) << shown;
      EXPECT_EQ(reading.err, "") << shown;
    }
  }
}

TEST(CommandLineTest, AWrongCommandLineIsSaidInTheProgramsWordsAndIsAUsageError) {
  const std::string getoptHint = "Try 'probe --help' for more information.\n";
  const std::string shortHint = "Try 'probe --help'.\n";
  const struct {
    std::vector<std::string> arguments;
    std::string getoptWords;
    std::string shortWords;
  } cases[] = {
      {{"--bogus", "-h"},
       "probe: unrecognized option '--bogus'\n",
       "probe: unknown option --bogus\n"},
      {{"-h", "-x"}, "probe: invalid option -- 'x'\n", "probe: unknown option -x\n"},
      {{"--version", "-v"},
       "probe: option requires an argument -- 'v'\n",
       "probe: option -v needs a value\n"},
      {{"--level"},
       "probe: option '--level' requires an argument\n",
       "probe: option --level needs a value\n"},
      // The short words name a long option that has a letter by its letter.
      {{"--flag=yes"},
       "probe: option '--flag' doesn't allow an argument\n",
       "probe: unknown option -f\n"},
      {{"--help", "-v", "bad"}, "probe: not a value: 'bad'\n", "probe: not a value: 'bad'\n"},
      // The short words show the option as a terminal shows text.
      {{"--\x1B[2J"},
       "probe: unrecognized option '--\x1B[2J'\n",
       "probe: unknown option --\\x1B[2J\n"},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    const Reading inGetoptWords = Read(Program(UsageErrorWords::kGetopt), c.arguments);
    EXPECT_EQ(inGetoptWords.exitStatus, kUsageError) << shown;
    EXPECT_EQ(inGetoptWords.err, c.getoptWords + getoptHint) << shown;
    EXPECT_EQ(inGetoptWords.out, "") << shown;
    const Reading inShortWords = Read(Program(UsageErrorWords::kShort), c.arguments);
    EXPECT_EQ(inShortWords.exitStatus, kUsageError) << shown;
    EXPECT_EQ(inShortWords.err, c.shortWords + shortHint) << shown;
    EXPECT_EQ(inShortWords.out, "") << shown;
  }
}

TEST(CommandLineTest, WrongOperandsAreSaidAsAWrongOption) {
  const struct {
    UsageErrorWords words;
    std::string said;
  } cases[] = {
      {UsageErrorWords::kGetopt,
       "probe: no FILE given\nTry 'probe --help' for more information.\n"},
      {UsageErrorWords::kShort, "probe: no FILE given\nTry 'probe --help'.\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SayUsageError(Program(c.words), "no FILE given"), kUsageError);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
  }
}

}  // namespace
