/*
 * Prints a finished report to standard output as text tables and then judges it against the
 * targets. PrintReport fixes the order of the sections, and each section reads its own part of the
 * report without changing it. Times in the tables and ratios come from the best run, with the
 * median shown beside it in the message and name loop tables. The targets section computes its
 * verdicts anew from the same figures, sharing LargeRatio with the table of large messages so that
 * both show the same number. The divisions need non-zero times and sizes, so the report must be
 * filled before it is printed.
 */
#include "Table.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// 10000 as "10,000".
std::string Count(unsigned long long number) {
  std::string digits = std::to_string(number);
  // Works from the right, so an insertion does not shift the places still to come: 1234567 becomes
  // 1234,567 and then 1,234,567. Stopping above 0 keeps 100 from turning into ",100".
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

// Whole mebibytes print without a fraction, everything else in KiB: 4194304 gives "4 MiB", 50000
// gives "48.8 KiB".
std::string SizeText(size_t bytes) {
  char text[32];
  if (bytes % (1024 * 1024) == 0)
    snprintf(text, sizeof(text), "%zu MiB", bytes / (1024 * 1024));
  else
    snprintf(text, sizeof(text), "%.1f KiB", static_cast<double>(bytes) / 1024);
  return text;
}

double MiB(long kib) { return static_cast<double>(kib) / 1024; }

const char* Verdict(bool met) { return met ? "PASS" : "MISS"; }

// One host run's peak memory against what the target allows for it.
struct PeakCheck {
  std::string what;
  long peakKiB;
  // In bytes, while the peak is in KiB; LimitKiB() converts it.
  size_t largestBytes;
  // The limit grows with the largest message, not with the number of messages. At the 3x and 16
  // MiB that the targets section prints, a 64 MiB message allows 208 MiB.
  double LimitKiB() const {
    return kPeakPerMessageTarget * static_cast<double>(largestBytes) / 1024 + kPeakAllowanceKiB;
  }
  // The part of the limit in use: 1 is exactly at the limit and still passes. It makes runs on
  // messages of very different sizes comparable.
  double Share() const { return static_cast<double>(peakKiB) / LimitKiB(); }
};

void PrintHeader(const Report& report) {
  struct utsname system;
  uname(&system);
  printf("\ninbox-import benchmark: %s build, %s %s, %ld CPUs, work folder on %s\n",
         report.buildType.c_str(), system.sysname, system.release, sysconf(_SC_NPROCESSORS_ONLN),
         report.fileSystem.c_str());
  printf(
      "Best of %d runs (of %d for the name loop), median in brackets; the host's trace goes\n"
      "to /dev/null; every run writes into a new empty folder.\n",
      report.repeats, std::min(report.repeats, 3));
}

// Both rates divide by the best time, not the median: 10,000 messages in 2 s print as 5000 msg/s.
// The cpu time belongs to that same best run, but the peak is the largest of all runs.
void PrintProgram(const char* name, const Timing& timing, const MessagesResult& messages) {
  const double best = timing.Best();
  printf("  %-13s %8.3f (%7.3f) %8.3f %9.0f %8.1f %9.1f\n", name, best, timing.Median(),
         timing.cpuSeconds, static_cast<double>(messages.count) / best,
         static_cast<double>(messages.bytes) / kMiB / best, MiB(timing.peakKiB));
}

void PrintMessages(const MessagesResult& messages) {
  printf("\n%s messages of 1 to 50 KiB, %.1f MiB in all, the largest %s\n",
         Count(messages.count).c_str(), static_cast<double>(messages.bytes) / kMiB,
         SizeText(messages.largest).c_str());
  printf("  %-13s %8s %9s %8s %9s %8s %9s\n", "program", "best s", "(median)", "cpu s", "msg/s",
         "MiB/s", "peak MiB");
  PrintProgram("inbox-import", messages.host, messages);
  PrintProgram("floor", messages.floor, messages);
  PrintProgram("floor + trace", messages.floorTraced, messages);
  PrintProgram("cp", messages.cp, messages);
  printf(
      "  inbox-import takes %.2fx the time of cp and %.2fx the time of the floor (%.2fx its\n"
      "  cpu time); %.2fx the time of the floor that also writes the trace's flushes\n",
      messages.host.Best() / messages.cp.Best(), messages.host.Best() / messages.floor.Best(),
      messages.host.cpuSeconds / messages.floor.cpuSeconds,
      messages.host.Best() / messages.floorTraced.Best());
  // A best run that spent a good part of its time off the processor was
  // waiting on the file system, not working: its ratios say little.
  const std::pair<const char*, const Timing*> programs[] = {
      {"inbox-import", &messages.host},
      {"floor", &messages.floor},
      {"floor + trace", &messages.floorTraced},
      {"cp", &messages.cp}};
  for (const auto& [name, timing] : programs) {
    // Both times belong to the same run, so their difference is time off the processor. A best run
    // of 1.000 s with 0.940 s of cpu waited 0.060 s, more than 5 %, and gets the note. A program
    // busy on several cores can make this negative, which prints nothing.
    const double waited = timing->Best() - timing->cpuSeconds;
    if (waited > 0.05 * timing->Best())
      printf(
          "  note: the best %s run waited %.3f s off the processor, on the file system: the\n"
          "  ratios above are disturbed (see the README on files left from earlier runs)\n",
          name, waited);
  }
}

// Without the subtraction the fixed start-up would hide growth that is worse than linear. With a
// start-up of 0.01 s, 0.05 s for small and 0.65 s for large, the ratio is 0.64 / 0.04 = 16. The
// small message must take longer than the start-up for this to mean anything.
double LargeRatio(const LargeResults& large, const LargeResult& path) {
  const double startup = large.startup.Best();
  return (path.large.Best() - startup) / (path.small.Best() - startup);
}

void PrintLarge(const LargeResults& large) {
  printf(
      "\nOne large message a run (the host's start-up, %.1f ms on a short message, is\n"
      "subtracted from both times before the ratio; linear is %.0f)\n",
      large.startup.Best() * 1000,
      static_cast<double>(large.largeSize) / static_cast<double>(large.smallSize));
  const std::string small = SizeText(large.smallSize);
  const std::string big = SizeText(large.largeSize);
  printf("  %-9s %10s %10s %7s %22s %22s\n", "loading", (small + " s").c_str(),
         (big + " s").c_str(), "ratio", ("peak at " + small).c_str(), ("peak at " + big).c_str());
  for (const LargeResult& path : large.paths) {
    char smallPeak[40];
    char largePeak[40];
    // The factor in brackets is the peak over the message size, with KiB turned into bytes first:
    // 96 MiB for a 64 MiB message gives 1.50x.
    snprintf(smallPeak, sizeof(smallPeak), "%.1f MiB (%.2fx)", MiB(path.small.peakKiB),
             static_cast<double>(path.small.peakKiB) * 1024 / static_cast<double>(large.smallSize));
    snprintf(largePeak, sizeof(largePeak), "%.1f MiB (%.2fx)", MiB(path.large.peakKiB),
             static_cast<double>(path.large.peakKiB) * 1024 / static_cast<double>(large.largeSize));
    printf("  %-9s %10.4f %10.4f %7.1f %22s %22s\n", corpus::LoadingName(path.loading),
           path.small.Best(), path.large.Best(), LargeRatio(large, path), smallPeak, largePeak);
  }
}

void PrintNameLoop(const NameLoopResult& loop) {
  printf("\nName loop: messages with one sender and one date, each taking the next free name\n");
  printf("  %9s %8s %9s %15s\n", "messages", "best s", "(median)", "ms per message");
  // The pairs hold pointers, so the timings with their lists of runs are not copied.
  for (const auto& [count, timing] :
       {std::make_pair(loop.fewCount, &loop.few), std::make_pair(loop.manyCount, &loop.many)})
    printf("  %9s %8.3f (%7.3f) %15.3f\n", Count(count).c_str(), timing->Best(), timing->Median(),
           timing->Best() * 1000 / static_cast<double>(count));
  // The yardstick for the measured factor: from 1,000 to 4,000 messages, linear work takes 4x the
  // time and quadratic work 16x.
  const double scale = static_cast<double>(loop.manyCount) / static_cast<double>(loop.fewCount);
  printf("  %s against %s: %.1fx the time (%.0fx is linear, %.0fx quadratic)\n",
         Count(loop.manyCount).c_str(), Count(loop.fewCount).c_str(),
         loop.many.Best() / loop.few.Best(), scale, scale * scale);
}

void PrintMemory(const MemoryResult& memory) {
  const std::string few = Count(memory.fewCount);
  const std::string many = Count(memory.manyCount);
  // Divides the growth below, so the corpus must hold more messages than the few.
  const size_t more = memory.manyCount - memory.fewCount;
  printf("\nThe host's peak memory against the number of files\n");
  printf("  %s messages %.1f MiB, %s messages %.1f MiB: %+.2f MiB, %.0f bytes a file more\n",
         few.c_str(), MiB(memory.fewKiB), many.c_str(), MiB(memory.manyKiB),
         MiB(memory.manyKiB - memory.fewKiB),
         static_cast<double>(memory.manyKiB - memory.fewKiB) * 1024 / static_cast<double>(more));
  // Splits the growth in two by way of the padded run. With peaks of 10000 KiB for few, 10200 for
  // padded and 10300 for many, the longer selection takes 200 KiB and the extra conversions 100
  // KiB. Noise can make either part negative, hence the printed sign.
  printf(
      "  %s messages in a selection of %s (the rest naming no file) %.1f MiB: the\n"
      "  selection itself takes %+.2f MiB, the %s more conversions %+.2f MiB\n",
      few.c_str(), many.c_str(), MiB(memory.paddedKiB), MiB(memory.paddedKiB - memory.fewKiB),
      Count(more).c_str(), MiB(memory.manyKiB - memory.paddedKiB));
}

// Gathers the host's peaks from the separate sections into one list, each with the message size
// that sets its limit. The start-up runs and the padded selection are not among them.
std::vector<PeakCheck> PeakChecks(const Report& report) {
  std::vector<PeakCheck> checks = {
      {Count(report.messages.count) + " messages", report.messages.host.peakKiB,
       report.messages.largest},
      {Count(report.memory.fewCount) + " messages", report.memory.fewKiB, report.messages.largest},
      {"name loop", std::max(report.nameLoop.few.peakKiB, report.nameLoop.many.peakKiB), 2048},
  };
  for (const LargeResult& path : report.large.paths) {
    const std::string name = corpus::LoadingName(path.loading);
    checks.push_back({name + ", " + SizeText(report.large.smallSize), path.small.peakKiB,
                      report.large.smallSize});
    checks.push_back({name + ", " + SizeText(report.large.largeSize), path.large.peakKiB,
                      report.large.largeSize});
  }
  return checks;
}

void PrintTargets(const Report& report) {
  printf("\nTargets\n");
  const double floorRatio = report.messages.host.Best() / report.messages.floor.Best();
  char text[80];
  snprintf(text, sizeof(text), "%.2fx", floorRatio);
  printf("  %-46s %-38s %s\n", "many messages within 1.25x of the floor", text,
         Verdict(floorRatio <= kFloorRatioTarget));

  // Needs at least one loading path. The strict comparison below keeps the first one on a tie.
  const LargeResult* worst = &report.large.paths.front();
  for (const LargeResult& path : report.large.paths)
    if (LargeRatio(report.large, path) > LargeRatio(report.large, *worst)) worst = &path;
  const double largeRatio = LargeRatio(report.large, *worst);
  snprintf(text, sizeof(text), "%.1f at most (%s)", largeRatio,
           corpus::LoadingName(worst->loading));
  printf("  %-46s %-38s %s\n", "64/4 MiB time ratio at most 20 on every path", text,
         Verdict(largeRatio <= kLargeRatioTarget));

  const std::vector<PeakCheck> checks = PeakChecks(report);
  // Picks by share of the limit, not by raw size: 15 MiB of 16 is fuller than 150 MiB of 208. If
  // this one is within its limit, all the others are too, so one verdict covers the whole list.
  const PeakCheck& fullest = *std::max_element(
      checks.begin(), checks.end(),
      [](const PeakCheck& a, const PeakCheck& b) { return a.Share() < b.Share(); });
  snprintf(text, sizeof(text), "%.1f of %.1f MiB (%s)", MiB(fullest.peakKiB),
           fullest.LimitKiB() / 1024, fullest.what.c_str());
  printf("  %-46s %-38s %s\n", "peak memory at most 3x the message + 16 MiB", text,
         Verdict(fullest.Share() <= 1));

  // Measured from the padded run, not from the few messages, so the memory for the longer
  // selection itself is left out and only what the additional conversions keep is judged. A
  // negative growth passes.
  const long growth = report.memory.manyKiB - report.memory.paddedKiB;
  snprintf(text, sizeof(text), "%+.2f MiB (%s more files)", MiB(growth),
           Count(report.memory.manyCount - report.memory.fewCount).c_str());
  printf("  %-46s %-38s %s\n", "memory does not grow with the number of files", text,
         Verdict(growth <= kFlatMemoryKiB));
}

}  // namespace

// Takes the report as complete: the targets at the end draw on the messages, large, name loop and
// memory results together.
void PrintReport(const Report& report) {
  PrintHeader(report);
  PrintMessages(report.messages);
  PrintLarge(report.large);
  PrintNameLoop(report.nameLoop);
  PrintMemory(report.memory);
  PrintTargets(report);
  printf("\nThe whole benchmark took %.0f s.\n", report.totalSeconds);
}
