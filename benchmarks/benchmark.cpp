// run-benchmark --host PROGRAM --floor PROGRAM [--cp PROGRAM] [options]:
// generates the corpora in a temporary folder, times the host on them
// against cp and the floor program, prints the table and removes the
// folder again, however the run ends.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Harness.h"
#include "Measurements.h"
#include "Table.h"

namespace {

// The empty host and floor stand for "not given": ParseOptions refuses the command line while
// either is still empty, whereas cp falls back to /bin/cp.
struct Options {
  Programs programs{"", "", "/bin/cp"};
  std::string buildType = "unknown";
  int repeats = 7;
  size_t messages = 10000;
};

const char kUsage[] =
    "usage: run-benchmark --host PROGRAM --floor PROGRAM [--cp PROGRAM]\n"
    "                     [--build-type NAME] [--repeats N] [--messages N]\n"
    "  --repeats N    runs of each timing, the best is shown (default 7)\n"
    "  --messages N   size of the realistic corpus (default 10000)\n";

// Options come strictly in pairs, so each turn consumes two arguments and an option left without
// its value fails. A repeated option overwrites the earlier one.
bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (option == "--host") {
      options->programs.host = value;
    } else if (option == "--floor") {
      options->programs.floor = value;
    } else if (option == "--cp") {
      options->programs.cp = value;
    } else if (option == "--build-type") {
      options->buildType = value;
    } else if (option == "--repeats") {
      // atoi gives 0 for text that is no number, which the range check at the end refuses.
      options->repeats = atoi(value);
    } else if (option == "--messages") {
      options->messages = static_cast<size_t>(atol(value));
    } else {
      return false;
    }
  }
  // The memory run gets a tenth of this count, so the smallest corpus accepted still leaves it 200
  // messages.
  return !options->programs.host.empty() && !options->programs.floor.empty() &&
         options->repeats > 0 && options->messages >= 2000;
}

// The monotonic clock doesn't jump when the system time is set. Its zero point is arbitrary, so
// only the difference of two readings means anything.
double Now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Progress(const char* what) { fprintf(stderr, "run-benchmark: %s\n", what); }

// Runs in the child that main starts. The result is 0 even when a target is missed, since
// PrintReport hands no verdict back.
int RunBenchmark(const Options& options, const std::string& work) {
  const double start = Now();
  Report report;
  report.buildType = options.buildType;
  report.fileSystem = harness::FileSystemName(work);
  report.repeats = options.repeats;
  Bench bench(options.programs, work, options.repeats);
  Progress("realistic messages: the host, the floor and cp");
  report.messages = bench.Messages(options.messages);
  Progress("memory against the number of files");
  report.memory = bench.Memory(options.messages / 10);
  Progress("large messages");
  // 4 MiB and 64 MiB: sixteen times the size, so time growing in step with size gives a ratio of
  // 16, under kLargeRatioTarget's 20.
  report.large = bench.Large(4u << 20, 64u << 20);
  Progress("the name loop");
  report.nameLoop = bench.NameLoop(500, 2000);
  report.totalSeconds = Now() - start;
  PrintReport(report);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fputs(kUsage, stderr);
    return 2;
  }
  // Checked before the folder is made, so a wrong path can return at once with nothing to remove.
  // access does not search PATH: a bare name is looked up in the current folder.
  for (const std::string* program :
       {&options.programs.host, &options.programs.floor, &options.programs.cp}) {
    if (access(program->c_str(), X_OK) != 0) {
      fprintf(stderr, "run-benchmark: cannot run %s: %s\n", program->c_str(), strerror(errno));
      return 1;
    }
  }
  std::string error;
  const std::string work = harness::MakeTemporaryFolder("inbox-import-benchmark.", &error);
  if (work.empty()) {
    fprintf(stderr, "run-benchmark: %s\n", error.c_str());
    return 1;
  }
  // The benchmark runs in a child, so that the folder is removed here
  // whether it finishes, fails or is interrupted.
  struct Context {
    const Options* options;
    const std::string* work;
  } context{&options, &work};
  // The lambda captures nothing and gets all it needs through the void pointer, so `context`,
  // `options` and `work` must outlive this call.
  const int status = harness::RunWithLauncher(
      [](void* data) {
        const Context* context = static_cast<const Context*>(data);
        return RunBenchmark(*context->options, *context->work);
      },
      &context);
  // Must come after the run has ended, as the corpora lie in this folder. The run's status is kept
  // and becomes the exit status.
  harness::RemoveTree(work);
  return status;
}
