// SPDX-License-Identifier: MIT
// inbox-list's command line read into its options.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "list/ListOptions.h"
#include "tests/support/CommandLineReading.h"

namespace {

// Parses the arguments (the program's name is put first). Returns nothing
// when the listing goes on, else the status the program exits with; what
// it wrote on standard output goes to `out`.
std::optional<int> Parse(std::vector<std::string> arguments, ListOptions* options,
                         std::string* out = nullptr, std::string* err = nullptr) {
  const CommandLineReading reading = ReadArguments(
      "inbox-list", std::move(arguments),
      [options](int argc, char** argv) { return ParseListOptions(argc, argv, options); });
  if (out != nullptr) *out = reading.out;
  if (err != nullptr) *err = reading.err;
  return reading.exitStatus;
}

TEST(ListOptions, ReadsEveryOptionAndTheFoldersInAnyOrder) {
  ListOptions options;
  ASSERT_FALSE(Parse(
      {"in",  "--boot",       "/b",     "-r",    "--sort=subject", "--json",    "-a", "-w",
       "70",  "other",        "--from", "f*",    "--to=t*",        "--subject", "s*", "--status",
       "New", "--attachment", "--",     "--json"},
      &options));
  EXPECT_EQ(options.bootFolder, "/b");
  EXPECT_EQ(options.folders, (std::vector<std::string>{"in", "other", "--json"}));
  EXPECT_EQ(options.sort, SortKey::kSubject);
  EXPECT_TRUE(options.reverse);
  EXPECT_TRUE(options.json);
  EXPECT_TRUE(options.all);
  EXPECT_EQ(options.width, 70);
  EXPECT_EQ(options.filters.from, "f*");
  EXPECT_EQ(options.filters.to, "t*");
  EXPECT_EQ(options.filters.subject, "s*");
  EXPECT_EQ(options.filters.status, "New");
  EXPECT_TRUE(options.filters.attachment);
}

TEST(ListOptions, DefaultsAndRepeatedParses) {
  for (int round = 0; round < 2; ++round) {
    ListOptions options;
    ASSERT_FALSE(Parse({}, &options));
    EXPECT_EQ(options.sort, SortKey::kWhen);
    EXPECT_EQ(options.width, -1);
    EXPECT_TRUE(options.folders.empty());
    EXPECT_FALSE(options.filters.since || options.filters.before || options.filters.from);
    ListOptions wrong;
    std::string err;
    EXPECT_EQ(Parse({"--sort", "x"}, &wrong, nullptr, &err), kUsageError);
    EXPECT_EQ(err,
              "inbox-list: unknown sort key 'x' (when, from, subject, size or name)\n"
              "Try 'inbox-list --help' for more information.\n");
  }
}

TEST(ListOptions, HelpWinsOverVersion) {
  ListOptions options;
  std::string out;
  EXPECT_EQ(Parse({"-h", "--version"}, &options, &out), 0);
  EXPECT_EQ(out, ListUsage());
  EXPECT_NE(out.find("--until DATE"), std::string::npos);
}

TEST(ListOptions, ValuesQuotedInAMessageAreShownAsATerminalShowsThem) {
  ListOptions options;
  std::string err;
  EXPECT_EQ(Parse({"--since=\x1B[2J"}, &options, nullptr, &err), kUsageError);
  EXPECT_EQ(err,
            "inbox-list: not a day (YYYY-MM-DD): '\\x1B[2J'\nTry 'inbox-list --help' for more "
            "information.\n");
}

}  // namespace
