// SPDX-License-Identifier: MIT
#include "tests/support/CommandLineReading.h"

#include <gtest/gtest.h>

// Runs a command-line reader on an argc and argv built from strings, the program's path put first,
// while both output streams are captured. The pointers lead into strings held by the same object,
// so those strings must not be resized or moved once the pointers are taken.
ArgumentVector::ArgumentVector(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)) {
  for (std::string& argument : arguments_) pointers_.push_back(&argument[0]);
  pointers_.push_back(nullptr);
}

CommandLineReading ReadArguments(const std::string& program, std::vector<std::string> arguments,
                                 const std::function<Parsed(int argc, char** argv)>& read) {
  arguments.insert(arguments.begin(), program);
  ArgumentVector argv(std::move(arguments));
  // The copy holds the pointers, the closing null included, so a reader that reorders its entries,
  // as GNU getopt does, no longer matches it afterwards.
  const std::vector<char*> given(argv.Data(), argv.Data() + argv.Count() + 1);
  CommandLineReading reading;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const Parsed parsed = read(argv.Count(), argv.Data());
  reading.out = ::testing::internal::GetCapturedStdout();
  reading.err = ::testing::internal::GetCapturedStderr();
  if (parsed.ExitNow()) reading.exitStatus = parsed.ExitStatus();
  EXPECT_EQ(std::vector<char*>(argv.Data(), argv.Data() + argv.Count() + 1), given)
      << "the arguments are left in their order, the program's path first";
  return reading;
}
