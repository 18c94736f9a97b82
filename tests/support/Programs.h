// SPDX-License-Identifier: MIT
// The project's programs run as a user runs them, and the environment
// they read.
#ifndef TESTS_PROGRAMS_H
#define TESTS_PROGRAMS_H

#include <string>
#include <vector>

// Runs a program with arguments, optional standard input; returns its exit
// status and fills what it printed on each stream.
struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};
ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& input = "",
                         const std::vector<std::string>& environment = {});

// Sets TZ for the test's lifetime and restores it after.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();

 private:
  bool hadZone_ = false;
  std::string savedZone_;
};

#endif  // TESTS_PROGRAMS_H
