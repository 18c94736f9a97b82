// SPDX-License-Identifier: MIT
// A program's command line read in the test's own process, as its main()
// reads it: the arguments made into argc and argv, what the reading writes
// on standard output and standard error captured.
#ifndef TESTS_COMMAND_LINE_READING_H
#define TESTS_COMMAND_LINE_READING_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/CommandLine.h"

// Arguments as main() is given them: argv[argc] is null, and each entry
// points into a string this owns.
class ArgumentVector {
 public:
  explicit ArgumentVector(std::vector<std::string> arguments);
  ArgumentVector(const ArgumentVector&) = delete;
  ArgumentVector& operator=(const ArgumentVector&) = delete;

  int Count() const { return static_cast<int>(arguments_.size()); }
  char** Data() { return pointers_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
};

// What reading a command line came to, and what it wrote.
struct CommandLineReading {
  std::optional<int> exitStatus;  // empty: the program goes on
  std::string out;
  std::string err;
};

// Calls `read` with `program` and then `arguments` as argc and argv, and
// checks that it left argv as it was given.
CommandLineReading ReadArguments(const std::string& program, std::vector<std::string> arguments,
                                 const std::function<Parsed(int argc, char** argv)>& read);

#endif  // TESTS_COMMAND_LINE_READING_H
