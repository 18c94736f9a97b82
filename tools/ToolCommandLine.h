// What every attribute tool's command line has in common: -h/--help and
// --version beside the tool's own options, the way a wrong command line is
// reported, and the walk over the FILE operands.
#ifndef TOOLS_TOOL_COMMAND_LINE_H
#define TOOLS_TOOL_COMMAND_LINE_H

#include <getopt.h>

#include <functional>
#include <vector>

// The exit statuses the tools document.
constexpr int kToolSucceeded = 0;
constexpr int kToolFileFailed = 1;  // some FILE could not be handled
constexpr int kToolUsageError = 2;  // a wrong command line

// A tool's command line: everything but -h/--help and --version, which
// every tool takes.
struct ToolCommandLine {
  const char* program;              // "listattr": the name every message begins with
  const char* usage;                // what --help writes
  const char* shortOptions;         // getopt_long's letters for the tool's own options
  std::vector<option> longOptions;  // the tool's own, without the closing empty entry
};

// Takes one of the tool's own options: its letter, and its value (null for
// an option without one). False for a value that is wrong, after saying
// why on standard error.
using ToolOptionTaker = std::function<bool(int letter, const char* value)>;

// Where reading the options left the tool.
struct ToolStart {
  bool finished = false;            // --help, --version or a wrong command line was handled
  int exitStatus = kToolSucceeded;  // the status to exit with when finished
  int firstOperand = 0;             // otherwise the index in argv of the first operand
};

// Reads the options of `argv` (whose argv[0] it sets to the program's name,
// by which getopt_long names it in its messages), handing each of the
// tool's own to `take`. When -h/--help or --version is among them and none
// is wrong, writes the usage (--help winning) or the version to standard
// output and returns finished with kToolSucceeded; for a wrong option,
// finished with what ToolUsageError() returns; otherwise not finished, with
// the index of the first operand.
[[nodiscard]] ToolStart ReadToolOptions(int argc, char** argv, const ToolCommandLine& tool,
                                        const ToolOptionTaker& take);

// Writes "PROGRAM: MESSAGE" (when `message` is not null; getopt_long has
// already said what was wrong with an option) and a pointer to --help to
// standard error. Returns kToolUsageError.
int ToolUsageError(const char* program, const char* message);

// Calls `handle` with each of argv[first] to argv[argc - 1] in turn, every
// one even after some have failed. Returns kToolSucceeded when each call
// returned true, kToolFileFailed otherwise.
[[nodiscard]] int ForEachFile(int argc, char** argv, int first,
                              const std::function<bool(const char* path)>& handle);

#endif  // TOOLS_TOOL_COMMAND_LINE_H
