// What every attribute tool's command line has in common: the answer to
// --version and the way a wrong command line is reported.
#ifndef TOOLS_TOOL_COMMAND_LINE_H
#define TOOLS_TOOL_COMMAND_LINE_H

// The exit statuses the tools document.
constexpr int kToolSucceeded = 0;
constexpr int kToolFileFailed = 1;  // some FILE could not be handled
constexpr int kToolUsageError = 2;  // a wrong command line

// Writes "PROGRAM (inbox-import) VERSION" to standard output.
void PrintToolVersion(const char* program);

// Writes "PROGRAM: MESSAGE" (when `message` is not null; getopt_long has
// already said what was wrong with an option) and a pointer to --help to
// standard error. Returns kToolUsageError.
int ToolUsageError(const char* program, const char* message);

#endif  // TOOLS_TOOL_COMMAND_LINE_H
