// SPDX-License-Identifier: MIT
// The host's command line, read with getopt_long.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/HostOptions.h"
#include "tests/support/CommandLineReading.h"

namespace {

using Reading = CommandLineReading;

// Parses the arguments (the program's name is put first).
Reading Parse(std::vector<std::string> arguments, HostOptions* options) {
  // The program is named with a folder in front because getopt_long's messages start with argv[0]:
  // the tests below expect "inbox-import:" alone, so a message that kept the folder would fail
  // them. The lambda holds the caller's pointer, so the options must outlive this call, which
  // fills them.
  return ReadArguments(
      "/some/where/inbox-import", std::move(arguments),
      [options](int argc, char** argv) { return ParseHostOptions(argc, argv, options); });
}

TEST(HostOptionsTest, OptionsAndFilesInAnyOrder) {
  HostOptions options;
  // The two "-" are told apart by place: the one after --files-from is that option's argument and
  // lands in listFiles, the bare one is a FILE. After "--" even a word with dashes in front is a
  // FILE. Files keep their order though options stand between them.
  ASSERT_FALSE(Parse({"a.eml", "--boot", "/b", "-0", "b.eml", "--files-from=one.list",
                      "--addon=x.so", "--files-from", "-", "-", "--", "--not-an-option"},
                     &options)
                   .exitStatus);
  EXPECT_EQ(options.bootFolder, "/b");
  EXPECT_EQ(options.addonImage, "x.so");
  EXPECT_TRUE(options.nulSeparated);
  EXPECT_EQ(options.listFiles, (std::vector<std::string>{"one.list", "-"}));
  EXPECT_EQ(options.files, (std::vector<std::string>{"a.eml", "b.eml", "-", "--not-an-option"}));
  // Nothing on this command line speaks of the trace or the progress, so these two are the
  // defaults.
  EXPECT_EQ(options.trace, TraceTarget::kStandardOutput);
  EXPECT_EQ(options.progress, ProgressChoice::kWhenTerminal);
}

TEST(HostOptionsTest, TraceAndProgressChoices) {
  // With -q after --trace the target becomes kNowhere while the file's name stays set, so a reader
  // of the options must go by trace and not by a filled traceFile. Of --progress and --no-progress
  // the later one wins, tried in both orders; "-q0" is two short options in one word.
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
    // A fresh object for each row, since a value set by the row before would pass for a default.
    HostOptions options;
    ASSERT_FALSE(Parse(c.arguments, &options).exitStatus) << shown;
    EXPECT_EQ(options.trace, c.trace) << shown;
    EXPECT_EQ(options.traceFile, c.traceFile) << shown;
    EXPECT_EQ(options.progress, c.progress) << shown;
  }
}

TEST(HostOptionsTest, SkipKnownAndKeepFlagsAreOffUnlessAskedAndTheDesktopSkipsKnown) {
  // --desktop turns skipKnown on by itself but leaves keepFlags alone; the last row shows that the
  // two can be joined.
  const struct {
    std::vector<std::string> arguments;
    bool skipKnown, keepFlags;
  } cases[] = {
      {{"f"}, false, false},
      {{"--skip-known", "f"}, true, false},
      {{"--keep-flags", "f"}, false, true},
      {{"--desktop", "f"}, true, false},
      {{"--desktop", "--keep-flags", "f"}, true, true},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    HostOptions options;
    ASSERT_FALSE(Parse(c.arguments, &options).exitStatus) << shown;
    EXPECT_EQ(options.skipKnown, c.skipKnown) << shown;
    EXPECT_EQ(options.keepFlags, c.keepFlags) << shown;
  }
}

TEST(HostOptionsTest, HelpAndVersion) {
  const std::string version = std::string("inbox-import ") + INBOX_IMPORT_VERSION + "\n";
  // Help wins over --version even when it comes second, and a FILE beside -h changes nothing. Both
  // answers go to standard output with status 0, unlike wrong use below.
  const struct {
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      {{"--help"}, HostUsage()}, {{"-h", "file"}, HostUsage()},
      {{"--version"}, version},  {{"--version", "--help"}, HostUsage()},
      {{"--he"}, HostUsage()},  // getopt_long takes a unique abbreviation
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    HostOptions options;
    const Reading reading = Parse(c.arguments, &options);
    EXPECT_EQ(reading.exitStatus, 0) << shown;
    EXPECT_EQ(reading.out, c.out) << shown;
    EXPECT_EQ(reading.err, "") << shown;
  }
}

TEST(HostOptionsTest, WrongUseIsSaidNamingTheProgram) {
  const struct {
    // An option with no argument left to take is refused by getopt_long itself ("requires an
    // argument"). An empty one, as in "--boot=" or "--addon" followed by "", counts as given
    // there, so ParseHostOptions has to refuse it, with its own words ("needs a folder"). The rest
    // is the GNU wording, which another C library may not share.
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
      // getopt_long names the possibilities in the order of the table.
      {{"--n", "f"},
       "inbox-import: option '--n' is ambiguous; possibilities: '--null' '--no-sync' "
       "'--no-progress'"},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    HostOptions options;
    const Reading reading = Parse(c.arguments, &options);
    EXPECT_EQ(reading.exitStatus, kUsageError) << shown;
    // The whole of standard error is compared: one complaint, then the hint, and nothing after
    // them.
    EXPECT_EQ(reading.err, c.said + "\nTry 'inbox-import --help' for more information.\n") << shown;
    EXPECT_EQ(reading.out, "") << shown;
  }
}

}  // namespace
