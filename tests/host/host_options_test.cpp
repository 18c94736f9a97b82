// The host's command line, read with getopt_long.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostOptions.h"

namespace {

// Parses the arguments (the program's name is put first).
CommandLine Parse(std::vector<std::string> arguments, HostOptions* options) {
  arguments.insert(arguments.begin(), "/some/where/inbox-import");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  Console console(stderr);
  return ParseHostOptions(static_cast<int>(arguments.size()), argv.data(), options, console);
}

TEST(HostOptionsTest, OptionsAndFilesInAnyOrder) {
  HostOptions options;
  ASSERT_EQ(Parse({"a.eml", "--boot", "/b", "-0", "b.eml", "--files-from=one.list", "--addon=x.so",
                   "--files-from", "-", "-", "--", "--not-an-option"},
                  &options),
            CommandLine::kConvert);
  EXPECT_EQ(options.bootFolder, "/b");
  EXPECT_EQ(options.addonImage, "x.so");
  EXPECT_TRUE(options.nulSeparated);
  EXPECT_EQ(options.listFiles, (std::vector<std::string>{"one.list", "-"}));
  EXPECT_EQ(options.files, (std::vector<std::string>{"a.eml", "b.eml", "-", "--not-an-option"}));
  EXPECT_EQ(options.trace, TraceTarget::kStandardOutput);
  EXPECT_EQ(options.progress, ProgressChoice::kWhenTerminal);
}

TEST(HostOptionsTest, TraceAndProgressChoices) {
  const struct {
    std::vector<std::string> arguments;
    TraceTarget trace;
    std::string traceFile;
    ProgressChoice progress;
  } cases[] = {
      {{"-q", "f"}, TraceTarget::kNowhere, "", ProgressChoice::kWhenTerminal},
      {{"--quiet", "f"}, TraceTarget::kNowhere, "", ProgressChoice::kWhenTerminal},
      {{"--trace", "t.log", "f"}, TraceTarget::kFile, "t.log", ProgressChoice::kWhenTerminal},
      {{"--trace=t.log", "-q", "f"}, TraceTarget::kNowhere, "t.log", ProgressChoice::kWhenTerminal},
      {{"--progress", "f"}, TraceTarget::kStandardOutput, "", ProgressChoice::kAlways},
      {{"--progress", "--no-progress", "f"},
       TraceTarget::kStandardOutput,
       "",
       ProgressChoice::kNever},
      {{"-q0", "--no-progress", "--progress", "f"},
       TraceTarget::kNowhere,
       "",
       ProgressChoice::kAlways},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    HostOptions options;
    ASSERT_EQ(Parse(c.arguments, &options), CommandLine::kConvert) << shown;
    EXPECT_EQ(options.trace, c.trace) << shown;
    EXPECT_EQ(options.traceFile, c.traceFile) << shown;
    EXPECT_EQ(options.progress, c.progress) << shown;
  }
}

TEST(HostOptionsTest, HelpAndVersion) {
  const struct {
    std::vector<std::string> arguments;
    CommandLine asked;
  } cases[] = {
      {{"--help"}, CommandLine::kShowHelp},       {{"-h", "file"}, CommandLine::kShowHelp},
      {{"--version"}, CommandLine::kShowVersion}, {{"--version", "--help"}, CommandLine::kShowHelp},
      {{"--he"}, CommandLine::kShowHelp},  // getopt_long takes a unique abbreviation
  };
  for (const auto& c : cases) {
    HostOptions options;
    EXPECT_EQ(Parse(c.arguments, &options), c.asked) << ::testing::PrintToString(c.arguments);
  }
}

TEST(HostOptionsTest, WrongUseIsSaidNamingTheProgram) {
  const struct {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"--bogus", "f"}, "inbox-import: unrecognized option '--bogus'"},
      {{"-x", "f"}, "inbox-import: invalid option -- 'x'"},
      {{"f", "--boot"}, "inbox-import: option '--boot' requires an argument"},
      {{"--boot=", "f"}, "inbox-import: option '--boot' needs a folder"},
      {{"--trace="}, "inbox-import: option '--trace' needs a file"},
      {{"--addon", "", "f"}, "inbox-import: option '--addon' needs an image"},
      {{"--files-from=", "f"}, "inbox-import: option '--files-from' needs a list"},
      {{"--quiet=yes", "f"}, "inbox-import: option '--quiet' doesn't allow an argument"},
      {{"--n", "f"}, "inbox-import: option '--n' is ambiguous"},
  };
  for (const auto& c : cases) {
    HostOptions options;
    ::testing::internal::CaptureStderr();
    const CommandLine asked = Parse(c.arguments, &options);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(asked, CommandLine::kWrongUse) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
  }
}

}  // namespace
