// The benchmark's runs: each corpus written to the work folder, read once,
// then converted by the host (and copied by the references) a few times,
// alternating the programs so that noise falls on all of them alike.
#ifndef BENCHMARKS_MEASUREMENTS_H
#define BENCHMARKS_MEASUREMENTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "Corpus.h"
#include "Harness.h"

struct Programs {
  std::string host;   // inbox-import
  std::string floor;  // floor-import
  std::string cp;
};

// Repeated runs of one program on one input.
struct Timing {
  std::vector<double> seconds;
  double cpuSeconds = 0;  // of the fastest run
  long peakKiB = 0;       // the largest of all runs
  void Add(const harness::Run& run);
  double Best() const;
  double Median() const;
};

struct MessagesResult {
  size_t count = 0;
  unsigned long long bytes = 0;
  size_t largest = 0;
  Timing host;
  Timing floor;
  Timing floorTraced;  // the floor with the writes the trace needs
  Timing cp;
};

struct LargeResult {
  corpus::Loading loading;
  Timing small, large;  // the host on the small and the large message
};

struct LargeResults {
  size_t smallSize = 0, largeSize = 0;
  Timing startup;  // the host on one short message: its fixed cost
  std::vector<LargeResult> paths;
};

struct NameLoopResult {
  size_t fewCount = 0, manyCount = 0;
  Timing few, many;
};

struct MemoryResult {
  size_t fewCount = 0, manyCount = 0;
  long fewKiB = 0;     // the host's peak on the first `fewCount` messages
  long manyKiB = 0;    // on all `manyCount`
  long paddedKiB = 0;  // on the first `fewCount` and as many entries naming no file
};

class Bench {
 public:
  Bench(Programs programs, std::string work, int repeats);

  // The realistic corpus: `count` messages converted, copied by cp and by
  // the floor program. Keeps the corpus for Memory().
  MessagesResult Messages(size_t count);
  // The host's peak memory on the first `few` messages of the corpus, on
  // all of them, and on the few padded to a selection as long as all.
  MemoryResult Memory(size_t few);
  // One message of each loading path at both sizes.
  LargeResults Large(size_t smallSize, size_t largeSize);
  // Messages that all want one inbox file name. At most three runs each:
  // these are long.
  NameLoopResult NameLoop(size_t few, size_t many);

 private:
  harness::Run RunHost(const std::string& list, long expected);
  harness::Run RunFloor(const std::string& list, long expected, bool traced = false);
  harness::Run RunCp(const std::vector<std::string>& files, long expected);
  // Checks that the run succeeded and made `expected` files in `inbox`,
  // then removes `output`; fails the benchmark otherwise.
  harness::Run Finish(const harness::Run& run, const std::string& log, const std::string& inbox,
                      const std::string& output, long expected);
  std::string NewOutputFolder();
  std::string WriteListFile(const std::string& name, const std::vector<std::string>& paths);
  std::string CorpusFolder(const std::string& name);

  Programs programs_;
  std::string work_;
  int repeats_;
  int runs_ = 0;
  long manyPeakKiB_ = 0;
  std::vector<std::string> messages_;
};

#endif  // BENCHMARKS_MEASUREMENTS_H
