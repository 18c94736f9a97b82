// SPDX-License-Identifier: MIT
// The command line as every program of the project reads it: with
// getopt_long, the program's own options beside -h/--help and --version,
// which every program takes. A wrong command line is said on standard
// error, "PROGRAM: MESSAGE" and a pointer to --help, and ends the program
// with kUsageError. Each program keeps its own options and what each one
// means; this is only what they share.
#ifndef COMMON_COMMAND_LINE_H
#define COMMON_COMMAND_LINE_H

#include <getopt.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Done.h"

// The exit status of a wrong command line, in every program.
constexpr int kUsageError = 2;

// The words a program says a wrong command line in.
enum class UsageErrorWords {
  // getopt_long's own for an option it cannot take, naming the program
  // ("listattr: invalid option -- 'x'"); the pointer to --help is
  // "Try 'listattr --help' for more information."
  kGetopt,
  // Shorter ones, shown as a terminal shows text ("inbox-list: unknown
  // option --bogus", "inbox-list: option --boot needs a value"); the
  // pointer is "Try 'inbox-list --help'."
  kShort,
};

// A program's command line: everything but -h/--help and --version.
struct ProgramCommandLine {
  const char* program;  // "listattr": the name every message begins with
  const char* usage;    // what --help writes on standard output
  const char* version;  // what --version writes: its line, "\n" included
  // getopt_long's letters for the program's own options, never 'h' ("+"
  // first: the options end at the first operand).
  const char* shortOptions;
  // The program's own long options, without the closing empty entry.
  // Those without a letter take values from 0x100 up.
  std::vector<option> longOptions;
  UsageErrorWords words = UsageErrorWords::kGetopt;
};

// Takes one of the program's own options: the value getopt_long gives it
// and its argument (null for an option without one). Not done, with the
// message to say after the program's name, for an argument that is wrong.
using OptionTaker = std::function<Done(int option, const char* value)>;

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

// Reads the options of `argv` with getopt_long: options and operands in
// any order (unless the letters begin with "+"), "--" ending the options,
// a unique abbreviation of a long option standing for it. Hands each of
// the program's own options to `take` and appends the operands to
// `operands`, each in the order given. Then:
// - at an option getopt_long cannot take, or one `take` refuses, says so
//   in `program.words` with the pointer to --help, and exits with
//   kUsageError;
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
