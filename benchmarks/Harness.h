// What the benchmark driver needs of the machine: running a program and
// measuring it, and the folders and lists it works in.
#ifndef BENCHMARKS_HARNESS_H
#define BENCHMARKS_HARNESS_H

#include <string>
#include <vector>

namespace harness {

// One finished run of a program.
struct Run {
  double seconds = 0;      // wall-clock time from spawn to exit
  double cpuSeconds = 0;   // user + system time of the child
  long peakKiB = 0;        // the child's largest resident set (ru_maxrss)
  bool succeeded = false;  // exited with status 0
  std::string failure;     // what went wrong when it did not
};

// Runs `body` in a child process and returns its exit status once it has
// ended. The calling process stays as small as it is and starts every
// program that RunProgram runs meanwhile: the peak memory the kernel
// reports for a program counts the process it was forked from, so that
// must not be the one that holds the corpora. Call it before anything
// large is allocated.
int RunWithLauncher(int (*body)(void* context), void* context);

// Runs `argv` (argv[0] a path) with standard input and output on
// /dev/null and standard error into `errorLog`, waits for it and measures
// it through wait4. Only inside the body of RunWithLauncher.
Run RunProgram(const std::vector<std::string>& argv, const std::string& errorLog);

// A new empty folder made with mkdtemp under $TMPDIR (or /tmp). "" with
// `error` set on failure.
std::string MakeTemporaryFolder(const std::string& prefix, std::string* error);
// Creates one folder; false with `error` set on failure.
bool MakeFolder(const std::string& path, std::string* error);
// Removes the folder and everything below it, without following links.
void RemoveTree(const std::string& path);
// How many entries (other than the sidecar folder) a folder holds; -1
// when it cannot be read.
long CountEntries(const std::string& folder);
// Writes the paths one a line; false with `error` set on failure.
bool WriteList(const std::string& path, const std::vector<std::string>& paths, std::string* error);
// Reads every file once so that the runs that follow find it in memory.
// Returns the total bytes.
unsigned long long ReadAll(const std::vector<std::string>& paths);
// Writes back everything pending on the file system that holds `path`.
void SyncFileSystem(const std::string& path);
// The file system type of `path` as `statfs` names it ("ext4", "tmpfs",
// ...), or a number when not known.
std::string FileSystemName(const std::string& path);

}  // namespace harness

#endif  // BENCHMARKS_HARNESS_H
