// SPDX-License-Identifier: MIT
// Where a run reports: its remarks and its own words as it goes, the
// progress of the walk over the selection, and at the end the report. One
// interface, one implementation per place the report goes: the console
// (standard error, with the progress line and the hints) and the desktop
// (notifications: desktop/DesktopOutput.h). The run is chosen one of them
// once, when it starts; nothing else asks which.
#ifndef HOST_REPORT_RUN_OUTPUT_H
#define HOST_REPORT_RUN_OUTPUT_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/report/Console.h"
#include "host/report/ProgressLine.h"
#include "host/report/RunReport.h"
#include "host/report/RunTally.h"

// How a run ended.
struct RunEnd {
  int64_t done = 0;   // items finished
  int64_t bytes = 0;  // bytes of the items finished
  // Where the trace went when it could not take the place of its file, as
  // words to say; "" when it did.
  std::string traceKept;
  // Why the run could not go to its end, in words to say; "" when it did.
  std::string runError;
};

class RunOutput : public Remarks {
 public:
  RunOutput(const RunOutput&) = delete;
  RunOutput& operator=(const RunOutput&) = delete;
  ~RunOutput() override = default;

  // What the sources tell as they are read; added to through the run.
  RunTally& Tally() { return tally_; }
  // The items converted and not; only after BeginWalk.
  RunReport& Report() { return *report_; }

  // Says "inbox-import: TEXT" on standard error, whichever the output: the
  // run's own words (a remark, a trace that cannot be written, why the run
  // failed) are read there.
  void Say(const std::string& text) { console_.Say(text); }
  // `text` as it stands on standard error (a usage text).
  void Write(const std::string& text) { console_.Write(text); }
  // A remark about a source converted all the same, as it comes.
  void Remark(const std::string& label, const std::string& remark) override {
    console_.Remark(label, remark);
  }

  // The run could not be made, for `message` (paths as given): said, and
  // shown where the output shows its report. Only before BeginWalk.
  virtual void RunNotMade(const std::string& message);
  // The walk begins: items converted into `inboxFolder` (its Linux path,
  // for the report), `total` of them when known; `trace` is written
  // meanwhile.
  virtual void BeginWalk(const std::string& inboxFolder, std::optional<int64_t> total,
                         TerminalWriter& trace);
  // After each item the walk made for the add-on: `done` items finished,
  // of `bytes`, and the share of the mbox read as far as it (nullopt when
  // it is no message of an mbox of known size).
  virtual void Progress(int64_t done, int64_t bytes, std::optional<double> share) = 0;
  // The selection has no more items: `items` in all.
  virtual void SelectionEnded(int64_t items) = 0;
  // The run is over: says the report as the output does.
  virtual void Finish(const RunEnd& end) = 0;

 protected:
  RunOutput() : console_(stderr) {}

  Console console_;
  RunTally tally_;
  std::unique_ptr<RunReport> report_;
};

// The report on standard error: the progress line drawn as `drawing` says
// while the walk goes, then the report, where the trace went, the hints
// (once each), and why the run failed.
class ConsoleOutput : public RunOutput {
 public:
  explicit ConsoleOutput(ProgressLine::Drawing drawing) : drawing_(drawing) {}

  void BeginWalk(const std::string& inboxFolder, std::optional<int64_t> total,
                 TerminalWriter& trace) override;
  void Progress(int64_t done, int64_t bytes, std::optional<double> share) override;
  void SelectionEnded(int64_t items) override;
  void Finish(const RunEnd& end) override;

 private:
  ProgressLine::Drawing drawing_;
};

#endif  // HOST_REPORT_RUN_OUTPUT_H
