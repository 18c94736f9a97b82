// SPDX-License-Identifier: MIT
// The command line as every program of the project reads it: with
// getopt_long, by the program's table of options (OptionTable.h), which
// holds -h/--help and --version as every program takes them. A wrong
// command line is said on standard error, "PROGRAM: MESSAGE" and a pointer
// to --help, and ends the program with kUsageError. The hidden --complete,
// given alone, lists the options for the shell completions.
#ifndef COMMON_COMMAND_LINE_H
#define COMMON_COMMAND_LINE_H

#include <getopt.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Done.h"
#include "common/OptionTable.h"

// The exit status of a wrong command line, in every program.
constexpr int kUsageError = 2;

// A program's command line.
struct ProgramCommandLine {
  const char* program;  // "listattr": the name every message begins with
  const char* version;  // what --version writes: its line, "\n" included
  // What --help writes: `usage`, the rows (OptionTable.h), then `usageEnd`.
  const char* usage;
  // The program's options, -h/--help and --version among them, in the
  // order --help shows them.
  std::vector<OptionRow> rows;
  const char* usageEnd;
  HelpLayout layout;
  // The options end at the first operand (getopt_long's "+"), so that an
  // operand may begin with '-'.
  bool optionsEndAtOperand = false;
};

// The text of --help.
std::string UsageText(const ProgramCommandLine& program);

// Takes one of the program's own options: the row it is in and its value
// (null for an option without one). Not done, with the message to say
// after the program's name, for a value that is wrong.
using OptionTaker = std::function<Done(size_t row, const char* value)>;

// The taker of a program's table: each row's own `take`.
template <class Options, size_t N>
OptionTaker TakerOf(const OptionEntry<Options> (&table)[N], Options* options) {
  return
      [&table, options](size_t row, const char* value) { return table[row].take(options, value); };
}

// What reading a command line came to: the program goes on with the
// options it took, or exits at once with ExitStatus(), everything said
// (the usage or the version on standard output, what was wrong on
// standard error).
class [[nodiscard]] Parsed {
 public:
  static Parsed GoOn() { return Parsed(std::nullopt); }
  static Parsed Exit(int status) { return Parsed(status); }

  bool ExitNow() const { return exitStatus_.has_value(); }
  // The status to exit with; only when ExitNow().
  int ExitStatus() const { return *exitStatus_; }

 private:
  explicit Parsed(std::optional<int> exitStatus) : exitStatus_(exitStatus) {}
  std::optional<int> exitStatus_;
};

// Given "--complete" alone, writes the options as OptionCompletions lists
// them on standard output and exits with 0. Else reads the options of
// `argv` with getopt_long: options and operands in
// any order (unless the letters begin with "+"), "--" ending the options,
// a unique abbreviation of a long option standing for it. Hands each of
// the program's own options to `take` and appends the operands to
// `operands`, each in the order given. Then:
// - at an option getopt_long cannot take, which it says in its own words
//   ("unrecognized option '--bogus'"), or one `take` refuses, says so with
//   the pointer to --help, and exits with kUsageError;
// - otherwise, for -h/--help writes the usage, else for --version the
//   version, on standard output, and exits with 0;
// - otherwise goes on.
// `argv` is left as it is: getopt_long reorders a copy, whose first entry
// is the program's name, by which it names the program whatever path
// started it.
Parsed ReadCommandLine(int argc, char** argv, const ProgramCommandLine& program,
                       const OptionTaker& take, std::vector<std::string>* operands);

// Says "PROGRAM: MESSAGE" and the pointer to --help on standard error, as
// for a wrong option: for a command line whose operands are wrong.
// Returns kUsageError.
int SayUsageError(const ProgramCommandLine& program, const std::string& message);

#endif  // COMMON_COMMAND_LINE_H
