// SPDX-License-Identifier: MIT
// A program's options, each declared once as a row: getopt_long reads the
// command line by the rows, --help shows them, --complete lists them for
// the shell completions, and the tests hold the man pages and the README
// to them. Adding an option is adding its row.
#ifndef COMMON_OPTION_TABLE_H
#define COMMON_OPTION_TABLE_H

#include <getopt.h>

#include <cstddef>
#include <string>
#include <vector>

#include "common/Done.h"

// One option, or one line of --help between options (`name` null).
struct OptionRow {
  char letter;        // its one-letter form ('r' for -r), or 0 for none
  const char* name;   // its long form without "--" ("recursive")
  const char* value;  // what it takes, as --help names it ("DIR"); null for nothing
  // What --help says of it, lines parted by "\n" and without the last
  // one's; for a line between options, that line (or lines) whole.
  const char* help;
};

// How --help sets the options out.
struct HelpLayout {
  // Long names in one column under those after a letter ("      --boot");
  // otherwise at the left ("  --boot").
  bool longNamesAligned;
  // Between an option and its value: ' ' ("--boot DIR") or '=' ("--type=TYPE").
  char valueSeparator;
};

// The long names every program takes, whose rows say them in its words.
constexpr char kHelpName[] = "help";
constexpr char kVersionName[] = "version";

// The rows as --help shows them: two spaces, the option and its value,
// and its text in one column for all, wide enough for the longest option.
std::string OptionHelp(const std::vector<OptionRow>& rows, HelpLayout layout);

// The rows as --complete lists them for a shell: every spelling of every
// option, one a line, followed by " VALUE" when it takes one ("-w N",
// "--width N", "--json").
std::string OptionCompletions(const std::vector<OptionRow>& rows);

// What getopt_long gives for row `index`: its letter, or for an option
// with none kLongOnlyCode plus the index.
constexpr int kLongOnlyCode = 0x100;
int OptionCode(const std::vector<OptionRow>& rows, size_t index);

// getopt_long's letters ("r", "w:") and long options for the rows, the
// long options closed by the empty entry.
std::string OptionLetters(const std::vector<OptionRow>& rows);
std::vector<option> LongOptions(const std::vector<OptionRow>& rows);

// A row of a program's table with what taking it does to the program's
// options: `take` is given the option's value (null for an option without
// one) and is not done, with the message to say, for a value it refuses.
// Null for --help, --version and the lines between options.
template <class Options>
struct OptionEntry {
  OptionRow row;
  Done (*take)(Options* options, const char* value);
};

template <class Options, size_t N>
std::vector<OptionRow> RowsOf(const OptionEntry<Options> (&table)[N]) {
  std::vector<OptionRow> rows;
  for (const OptionEntry<Options>& entry : table) rows.push_back(entry.row);
  return rows;
}

#endif  // COMMON_OPTION_TABLE_H
