// The benchmark's table: the figures of every run, the reference ratios,
// and each target with PASS or MISS beside it.
#ifndef BENCHMARKS_TABLE_H
#define BENCHMARKS_TABLE_H

#include <string>

#include "Measurements.h"

struct Report {
  std::string buildType;
  std::string fileSystem;  // of the work folder
  int repeats = 0;
  double totalSeconds = 0;
  MessagesResult messages;
  MemoryResult memory;
  LargeResults large;
  NameLoopResult nameLoop;
};

// The targets.
constexpr double kFloorRatioTarget = 1.25;     // the many-message run against the floor
constexpr double kLargeRatioTarget = 20;       // 64 MiB time against 4 MiB time
constexpr double kPeakPerMessageTarget = 3;    // peak memory: this many times the largest
constexpr long kPeakAllowanceKiB = 16 * 1024;  //   message, plus this much
constexpr long kFlatMemoryKiB = 1024;          // growth allowed from 9,000 more conversions

void PrintReport(const Report& report);

#endif  // BENCHMARKS_TABLE_H
