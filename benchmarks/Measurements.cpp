/*
 * Runs the host, the floor program and cp on prepared corpora and collects their times and peak
 * memory. Each public method writes its input files and path lists, reads the files once to warm
 * the cache, and then repeats the runs, changing their order where several are compared. Every run
 * goes through Finish, which checks the exit and the number of files made, removes the output and
 * syncs before the next one starts. Messages must come before Memory, which reuses the message
 * paths and the host peak it leaves in the object. Any failure ends the process through Fail, so a
 * returned result holds successful runs only.
 */
#include "Measurements.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// Ends the process from any depth, so callers need no error path of their own. exit does not
// unwind the stack: destructors of the callers' locals do not run.
[[noreturn]] void Fail(const std::string& message) {
  fprintf(stderr, "run-benchmark: %s\n", message.c_str());
  exit(1);
}

// Keeps the first 2000 bytes, enough for the first errors without flooding the terminal. A log
// that cannot be opened gives an empty text.
std::string ReadLog(const std::string& path) {
  std::ifstream log(path);
  std::stringstream text;
  text << log.rdbuf();
  return text.str().substr(0, 2000);
}

// A file that cannot be examined counts as 0, which leaves the caller's maximum as it is.
size_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

// The count is clamped, so asking for 500 of 200 paths gives all 200 rather than running past the
// end.
std::vector<std::string> Prefix(const std::vector<std::string>& paths, size_t count) {
  return std::vector<std::string>(paths.begin(),
                                  paths.begin() + static_cast<long>(std::min(count, paths.size())));
}

}  // namespace

void Timing::Add(const harness::Run& run) {
  // Must run before the push below: afterwards Best() would include this run and the test could
  // not be true. With runs of 2.0, 1.5 and 1.8 s, cpuSeconds ends as that of the 1.5 s run; on a
  // tie the earlier run keeps its place.
  if (seconds.empty() || run.seconds < Best()) cpuSeconds = run.cpuSeconds;
  seconds.push_back(run.seconds);
  peakKiB = std::max(peakKiB, run.peakKiB);
}

double Timing::Best() const {
  return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end());
}

// Sorts a copy, so the runs keep their order. An even count takes the mean of the middle two: 1,
// 2, 4 and 9 give 3.
double Timing::Median() const {
  if (seconds.empty()) return 0;
  std::vector<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  const size_t middle = sorted.size() / 2;
  return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

Bench::Bench(Programs programs, std::string work, int repeats)
    : programs_(std::move(programs)), work_(std::move(work)), repeats_(repeats) {}

MessagesResult Bench::Messages(size_t count) {
  MessagesResult result;
  std::string error;
  messages_ = corpus::WriteRealisticMessages(CorpusFolder("messages"), count, &error);
  if (messages_.size() != count) Fail(error);
  result.count = count;
  result.bytes = harness::ReadAll(messages_);
  for (const std::string& path : messages_)
    result.largest = std::max(result.largest, FileSize(path));
  const std::string list = WriteListFile("messages.list", messages_);

  // One untimed run of each, so that none pays for loading itself first.
  const std::vector<std::string> warm = Prefix(messages_, 500);
  const std::string warmList = WriteListFile("warm.list", warm);
  const long warmCount = static_cast<long>(warm.size());
  // The returned runs are dropped on purpose, but Finish still checks them, so a broken program
  // stops the benchmark here, before the long rounds.
  RunHost(warmList, warmCount);
  RunFloor(warmList, warmCount);
  RunCp(warm, warmCount);

  const long expected = static_cast<long>(count);
  // Each round starts with the next program, so that none always runs
  // right after the same other.
  for (int round = 0; round < repeats_; ++round) {
    for (int turn = 0; turn < 4; ++turn) {
      // Round 0 runs host, floor, traced floor, cp; round 1 runs floor, traced floor, cp, host.
      // The four turns cover each remainder once, so every program gets one run a round.
      switch ((round + turn) % 4) {
        case 0:
          result.host.Add(RunHost(list, expected));
          break;
        case 1:
          result.floor.Add(RunFloor(list, expected));
          break;
        case 2:
          result.floorTraced.Add(RunFloor(list, expected, true));
          break;
        default:
          result.cp.Add(RunCp(messages_, expected));
          break;
      }
    }
  }
  // Memory() takes this as its figure for the whole corpus instead of running it again.
  manyPeakKiB_ = result.host.peakKiB;
  return result;
}

// Needs the state that Messages() leaves behind. `few` is cut to the corpus size, in which case
// nothing is padded.
MemoryResult Bench::Memory(size_t few) {
  MemoryResult result;
  result.manyCount = messages_.size();
  result.fewCount = std::min(few, messages_.size());
  result.manyKiB = manyPeakKiB_;
  // Entries of the same length as the messages' paths, in a folder that
  // does not exist: the selection is as long, the conversions as few.
  std::vector<std::string> padded = Prefix(messages_, result.fewCount);
  for (size_t i = result.fewCount; i < messages_.size(); ++i) {
    std::string path = messages_[i];
    // Searches from the right, so a work folder whose own path contains the same part stays
    // untouched. Both strings have ten characters, which keeps the entry's length.
    path.replace(path.rfind("/messages/"), 10, "/missings/");
    padded.push_back(path);
  }
  const std::string fewList = WriteListFile("few.list", Prefix(messages_, result.fewCount));
  const std::string paddedList = WriteListFile("padded.list", padded);
  // Holds for both lists: the padded entries name no file, so they must add nothing to the inbox,
  // and the host must still exit with status 0.
  const long expected = static_cast<long>(result.fewCount);
  for (int round = 0; round < repeats_; ++round) {
    result.fewKiB = std::max(result.fewKiB, RunHost(fewList, expected).peakKiB);
    result.paddedKiB = std::max(result.paddedKiB, RunHost(paddedList, expected).peakKiB);
  }
  return result;
}

LargeResults Bench::Large(size_t smallSize, size_t largeSize) {
  LargeResults results;
  results.smallSize = smallSize;
  results.largeSize = largeSize;
  const std::string folder = CorpusFolder("large");
  std::string error;
  const std::string shortMessage = folder + "/short.eml";
  if (!corpus::WriteWholeFile(shortMessage, corpus::SameNameMessage(0), &error)) Fail(error);
  // The short message has almost nothing to convert, so its time stands for the host's fixed cost,
  // which the report subtracts.
  const std::string startupList = WriteListFile("short.list", {shortMessage});
  std::vector<std::pair<std::string, std::string>> lists;  // small, large
  for (corpus::Loading loading :
       {corpus::Loading::kOrdinary, corpus::Loading::kFiltered, corpus::Loading::kCrOnly}) {
    const std::string small = corpus::WriteLargeMessage(folder, loading, smallSize, &error);
    const std::string large = corpus::WriteLargeMessage(folder, loading, largeSize, &error);
    if (small.empty() || large.empty()) Fail(error);
    harness::ReadAll({small, large});
    lists.emplace_back(WriteListFile(small + ".list", {small}),
                       WriteListFile(large + ".list", {large}));
    // Pushed in step with `lists`: index i must mean the same loading in both, since the rounds
    // below pair them by position.
    results.paths.push_back(LargeResult{loading, {}, {}});
  }
  RunHost(startupList, 1);
  for (int round = 0; round < repeats_; ++round) {
    results.startup.Add(RunHost(startupList, 1));
    for (size_t i = 0; i < lists.size(); ++i) {
      LargeResult& path = results.paths[i];
      // Even rounds run small before large and odd rounds the reverse, so neither size always
      // profits from what the run before it left behind.
      if (round % 2 == 0) path.small.Add(RunHost(lists[i].first, 1));
      path.large.Add(RunHost(lists[i].second, 1));
      if (round % 2 == 1) path.small.Add(RunHost(lists[i].first, 1));
    }
  }
  // Nothing later reads these files, so their space is given back at once. The corpus of
  // Messages() stays, because Memory() needs it.
  harness::RemoveTree(folder);
  return results;
}

NameLoopResult Bench::NameLoop(size_t few, size_t many) {
  NameLoopResult result;
  result.fewCount = few;
  result.manyCount = many;
  std::string error;
  const auto fewPaths = corpus::WriteSameNameMessages(CorpusFolder("same-few"), few, &error);
  const auto manyPaths = corpus::WriteSameNameMessages(CorpusFolder("same-many"), many, &error);
  if (fewPaths.size() != few || manyPaths.size() != many) Fail(error);
  harness::ReadAll(fewPaths);
  harness::ReadAll(manyPaths);
  const std::string fewList = WriteListFile("same-few.list", fewPaths);
  const std::string manyList = WriteListFile("same-many.list", manyPaths);
  // Caps the rounds at three however many repeats are set, and the report's header repeats this
  // minimum. Few and many swap places each round, as the sizes do in Large().
  for (int round = 0; round < std::min(repeats_, 3); ++round) {
    if (round % 2 == 0) result.few.Add(RunHost(fewList, static_cast<long>(few)));
    result.many.Add(RunHost(manyList, static_cast<long>(many)));
    if (round % 2 == 1) result.few.Add(RunHost(fewList, static_cast<long>(few)));
  }
  return result;
}

// The boot folder is only named here, not made, unlike the folders for the floor and cp. The files
// are counted in home/mail/in below it, but the whole boot tree is removed afterwards.
harness::Run Bench::RunHost(const std::string& list, long expected) {
  const std::string boot = NewOutputFolder();
  const std::string log = work_ + "/host.log";
  const harness::Run run =
      harness::RunProgram({programs_.host, "--boot", boot, "--files-from", list}, log);
  return Finish(run, log, boot + "/home/mail/in", boot, expected);
}

harness::Run Bench::RunFloor(const std::string& list, long expected, bool traced) {
  const std::string inbox = NewOutputFolder();
  std::string error;
  if (!harness::MakeFolder(inbox, &error)) Fail(error);
  const std::string log = work_ + "/floor.log";
  std::vector<std::string> argv = {programs_.floor, inbox, list};
  // The option goes right behind the program path, giving floor, --trace, inbox, list.
  if (traced) argv.insert(argv.begin() + 1, "--trace");
  const harness::Run run = harness::RunProgram(argv, log);
  return Finish(run, log, inbox, inbox, expected);
}

harness::Run Bench::RunCp(const std::vector<std::string>& files, long expected) {
  const std::string folder = NewOutputFolder();
  std::string error;
  if (!harness::MakeFolder(folder, &error)) Fail(error);
  // The "--" ends cp's options, so no path can be taken for one. The target folder must be the
  // last argument.
  std::vector<std::string> argv = {programs_.cp, "--"};
  argv.insert(argv.end(), files.begin(), files.end());
  argv.push_back(folder);
  const std::string log = work_ + "/cp.log";
  return Finish(harness::RunProgram(argv, log), log, folder, folder, expected);
}

// The run has already been measured when it arrives here, so counting, removing and syncing cost
// it no time. The count must come before the removal, and a failed run is reported with its log
// before any count.
harness::Run Bench::Finish(const harness::Run& run, const std::string& log,
                           const std::string& inbox, const std::string& output, long expected) {
  if (!run.succeeded) Fail(run.failure + "\n" + ReadLog(log));
  const long made = harness::CountEntries(inbox);
  if (made != expected)
    Fail("expected " + std::to_string(expected) + " files in " + inbox + ", found " +
         std::to_string(made));
  // The next run starts with an empty folder and nothing left to write
  // back from this one.
  harness::RemoveTree(output);
  harness::SyncFileSystem(work_);
  return run;
}

// The counter is shared by all programs and grows with every call: out-0, out-1 and so on. No name
// comes back within one Bench, even after its folder is removed.
std::string Bench::NewOutputFolder() { return work_ + "/out-" + std::to_string(runs_++); }

std::string Bench::WriteListFile(const std::string& name, const std::vector<std::string>& paths) {
  // A name that starts with '/' is taken as a full path, which lets Large() put a list beside its
  // message; other names land in the work folder.
  const std::string path = name[0] == '/' ? name : work_ + "/" + name;
  std::string error;
  if (!harness::WriteList(path, paths, &error)) Fail(error);
  return path;
}

std::string Bench::CorpusFolder(const std::string& name) {
  const std::string folder = work_ + "/" + name;
  std::string error;
  if (!harness::MakeFolder(folder, &error)) Fail(error);
  return folder;
}
