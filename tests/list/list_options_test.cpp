// inbox-list's command line read into its options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListOptions.h"

namespace {

bool Parse(std::vector<std::string> arguments, ListOptions* options, std::string* error) {
  arguments.insert(arguments.begin(), "inbox-list");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  return ParseListOptions(static_cast<int>(arguments.size()), argv.data(), options, error);
}

TEST(ListOptions, ReadsEveryOptionAndTheFoldersInAnyOrder) {
  ListOptions options;
  std::string error;
  ASSERT_TRUE(Parse(
      {"in",  "--boot",       "/b",     "-r",    "--sort=subject", "--json",    "-a", "-w",
       "70",  "other",        "--from", "f*",    "--to=t*",        "--subject", "s*", "--status",
       "New", "--attachment", "--",     "--json"},
      &options, &error))
      << error;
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
  EXPECT_FALSE(options.help);
}

TEST(ListOptions, DefaultsAndRepeatedParses) {
  for (int round = 0; round < 2; ++round) {
    ListOptions options;
    std::string error;
    ASSERT_TRUE(Parse({}, &options, &error)) << error;
    EXPECT_EQ(options.sort, SortKey::kWhen);
    EXPECT_EQ(options.width, -1);
    EXPECT_TRUE(options.folders.empty());
    EXPECT_FALSE(options.filters.since || options.filters.before || options.filters.from);
    ListOptions wrong;
    EXPECT_FALSE(Parse({"--sort", "x"}, &wrong, &error));
  }
}

TEST(ListOptions, HelpAndVersionAreFlags) {
  ListOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"-h", "--version"}, &options, &error));
  EXPECT_TRUE(options.help);
  EXPECT_TRUE(options.version);
  EXPECT_NE(std::string(ListUsage()).find("--until DATE"), std::string::npos);
}

}  // namespace
