// SPDX-License-Identifier: MIT
// A table of options as --help sets it out, as --complete lists it, and
// as getopt_long is given it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/OptionTable.h"

namespace {

// The third row has neither letter nor name: it is a heading for the help alone, and the newline
// at its start makes the blank line above it. Line breaks within a description test the indenting
// of what follows.
const std::vector<OptionRow> kRows = {
    {0, "boot", "DIR", "the folder that stands for\nthe boot volume."},
    {'q', "quiet", nullptr, "write no trace."},
    {0, nullptr, nullptr, "\nFilters:"},
    {'w', "width", "N", "cut lines\n\nto N columns."},
};

TEST(OptionTableTest, HelpSetsTheOptionsOutInOneColumnWideEnoughForTheLongest) {
  // Descriptions start two spaces after the widest entry: "  -w, --width N" is 15 wide, so at 17;
  // with names aligned, "      --boot=DIR" is 16 wide, so at 18. An empty line within a
  // description gets no indent.
  const struct {
    HelpLayout layout;
    std::string help;
  } cases[] = {
      {{false, ' '},
       "  --boot DIR     the folder that stands for\n"
       "                 the boot volume.\n"
       "  -q, --quiet    write no trace.\n"
       "\n"
       "Filters:\n"
       "  -w, --width N  cut lines\n"
       "\n"
       "                 to N columns.\n"},
      {{true, '='},
       "      --boot=DIR  the folder that stands for\n"
       "                  the boot volume.\n"
       "  -q, --quiet     write no trace.\n"
       "\n"
       "Filters:\n"
       "  -w, --width=N   cut lines\n"
       "\n"
       "                  to N columns.\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OptionHelp(kRows, c.layout), c.help) << c.layout.longNamesAligned;
}

TEST(OptionTableTest, CompletionsListEverySpellingWithTheValueItTakes) {
  EXPECT_EQ(OptionCompletions(kRows), "--boot DIR\n-q\n--quiet\n-w N\n--width N\n");
}

TEST(OptionTableTest, GetoptIsGivenEachOptionByItsLetterOrItsRow) {
  // The colon tells getopt that -w takes a value. --boot has no letter and so is absent.
  EXPECT_EQ(OptionLetters(kRows), "qw:");
  const std::vector<option> options = LongOptions(kRows);
  // Three options and the closing entry of nulls at which getopt_long stops; the heading adds
  // none.
  ASSERT_EQ(options.size(), 4u);
  const struct {
    std::string name;
    int hasArg;
    int code;
  } expected[] = {{"boot", required_argument, kLongOnlyCode},
                  {"quiet", no_argument, 'q'},
                  {"width", required_argument, 'w'}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(options[i].name, expected[i].name);
    EXPECT_EQ(options[i].has_arg, expected[i].hasArg) << expected[i].name;
    // -q and --quiet give the same code, so one case serves both spellings.
    EXPECT_EQ(options[i].val, expected[i].code) << expected[i].name;
    // With a null flag getopt_long returns val instead of storing it.
    EXPECT_EQ(options[i].flag, nullptr);
  }
  EXPECT_EQ(options[3].name, nullptr);
}

}  // namespace
