// SPDX-License-Identifier: MIT
#include "tests/support/Programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/support/CommandLineReading.h"
#include "tests/support/FileChecks.h"
#include "tests/support/TempFolderTest.h"

// Runs a child process with its three standard streams tied to files in a temporary folder, waits
// for it and reads the output back. With files instead of pipes, the child can't block on a full
// pipe while the parent waits. The child inherits this process's environment, including a TZ set
// by ScopedTimeZone, except where the caller gives a variable of the same name.
extern char** environ;

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  // The old value is copied because setenv may invalidate the pointer. The flag tells an unset TZ
  // from an empty one, which mean different things.
  if (const char* old = getenv("TZ")) {
    hadZone_ = true;
    savedZone_ = old;
  }
  setenv("TZ", zone, 1);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (hadZone_)
    setenv("TZ", savedZone_.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& input,
                         const std::vector<std::string>& environment) {
  ProgramResult result;
  std::string pattern = TempTemplate();
  // Without a folder nothing runs, and the caller sees the status -1.
  if (::mkdtemp(&pattern[0]) == nullptr) return result;
  // The input stream below has a block of its own so that it is flushed and closed before the
  // child opens the file.
  const std::string inPath = pattern + "/in", outPath = pattern + "/out",
                    errPath = pattern + "/err";
  { std::ofstream(inPath, std::ios::binary) << input; }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);

  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    const std::string key = entry.substr(0, entry.find('='));
    const bool overridden =
        std::any_of(environment.begin(), environment.end(), [&key](const std::string& extra) {
          // The "=" is compared too: "TZ=UTC" replaces an inherited TZ, but "TZDIR=/x" does not.
          return extra.compare(0, key.size() + 1, key + "=") == 0;
        });
    if (!overridden) variables.push_back(entry);
  }
  variables.insert(variables.end(), environment.begin(), environment.end());
  ArgumentVector argv(arguments);
  ArgumentVector envp(variables);

  pid_t child;
  fflush(stdout);
  // posix_spawn doesn't search PATH, so the first argument must be a path. If the start fails, the
  // status stays -1.
  if (posix_spawn(&child, argv.Data()[0], &actions, nullptr, argv.Data(), envp.Data()) == 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit code is passed on as it is; a signal is added to 128 as shells do, so signal 9 gives
    // 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  RemoveTree(pattern);
  return result;
}
