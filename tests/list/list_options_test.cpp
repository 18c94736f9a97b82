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
  // The lambda holds the caller's pointer, so what ParseListOptions stores is there to inspect
  // once the reading returns.
  const CommandLineReading reading = ReadArguments(
      "inbox-list", std::move(arguments),
      [options](int argc, char** argv) { return ParseListOptions(argc, argv, options); });
  if (out != nullptr) *out = reading.out;
  if (err != nullptr) *err = reading.err;
  return reading.exitStatus;
}

TEST(ListOptions, ReadsEveryOptionAndTheQueryInAnyOrder) {
  ListOptions options;
  // An exit status of 0 would also count as true here, so the assertion rules out a clean exit as
  // well as an error.
  ASSERT_FALSE(Parse(
      {"--folder", "in",  "--boot",         "/b",        "-r", "--sort=subject", "--json",    "-a",
       "-w",       "70",  "--folder=other", "--from",    "f*", "--to=t*",        "--subject", "s*",
       "--status", "New", "--attachment",   "--threads", "--", "-from:x"},
      &options));
  EXPECT_EQ(options.bootFolder, "/b");
  // Both spellings, "--folder in" and "--folder=other", add to one list in the order given.
  EXPECT_EQ(options.folders, (std::vector<std::string>{"in", "other"}));
  EXPECT_TRUE(options.threads);
  EXPECT_EQ(options.sort, SortKey::kSubject);
  EXPECT_TRUE(options.reverse);
  EXPECT_TRUE(options.json);
  EXPECT_TRUE(options.all);
  EXPECT_EQ(options.width, 70);
  // The query (not from:x) and the five shorthands, all to hold.
  const QueryNode& root = options.query.root;
  ASSERT_EQ(root.kind, QueryNode::Kind::kAnd);
  // One child for the query, then one each for --from, --to, --subject, --status and --attachment.
  // The query is first although it came last on the line, after "--", which lets an operand begin
  // with '-'.
  ASSERT_EQ(root.children.size(), 6u);
  EXPECT_EQ(root.children[0].kind, QueryNode::Kind::kNot);
  EXPECT_EQ(root.children[1].term.value, "f*");
  EXPECT_TRUE(root.children[1].term.glob);
}

TEST(ListOptions, DateIsANameOfWhenAndARepeatedFilterIsAnOrOfItsValues) {
  ListOptions options;
  ASSERT_FALSE(Parse({"--sort", "date", "--from", "ada", "--from", "bob"}, &options));
  EXPECT_EQ(options.sort, SortKey::kWhen);
  const QueryNode& root = options.query.root;
  // With no query and a single kind of filter, the Or is the root itself and is not wrapped in an
  // And.
  ASSERT_EQ(root.kind, QueryNode::Kind::kOr);
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[1].term.words, (std::vector<std::string>{"bob"}));
}

TEST(ListOptions, DefaultsAndRepeatedParses) {
  // The second round parses again in the same process after a parse that failed, so anything left
  // over from the first, such as a half-read argument list, would show up here.
  for (int round = 0; round < 2; ++round) {
    ListOptions options;
    ASSERT_FALSE(Parse({}, &options));
    EXPECT_EQ(options.sort, SortKey::kWhen);
    // -1 marks a width that was not given, which keeps it apart from any real number of columns.
    EXPECT_EQ(options.width, -1);
    EXPECT_TRUE(options.folders.empty());
    EXPECT_EQ(options.query.root.kind, QueryNode::Kind::kAll);
    ListOptions wrong;
    std::string err;
    EXPECT_EQ(Parse({"--sort", "x"}, &wrong, nullptr, &err), kUsageError);
    EXPECT_EQ(err,
              "inbox-list: unknown sort key 'x' (when or date, from, subject, size or name)\n"
              "Try 'inbox-list --help' for more information.\n");
  }
}

TEST(ListOptions, HelpWinsOverVersion) {
  ListOptions options;
  std::string out;
  // Help is asked for first here, and the output must equal the usage text exactly, so a version
  // line printed beside it would fail the test.
  EXPECT_EQ(Parse({"-h", "--version"}, &options, &out), 0);
  EXPECT_EQ(out, ListUsage());
  EXPECT_NE(out.find("--until DATE"), std::string::npos);
}

TEST(ListOptions, ValuesQuotedInAMessageAreShownAsATerminalShowsThem) {
  ListOptions options;
  std::string err;
  // The value starts with a raw ESC byte, which would clear a terminal's screen if echoed. The
  // message must hold the four characters \x1B in its place.
  EXPECT_EQ(Parse({"--since=\x1B[2J"}, &options, nullptr, &err), kUsageError);
  EXPECT_EQ(err,
            "inbox-list: option --since: not a date: '\\x1B[2J'\n"
            "Try 'inbox-list --help' for more information.\n");
}

}  // namespace
