// SPDX-License-Identifier: MIT
#include "host/report/RunOutput.h"

#include "common/DisplayText.h"
#include "host/report/Hints.h"

// Carries a run's output to the console from start to end: BeginWalk creates the report and sets
// up the progress line, Progress and SelectionEnded feed that line, and Finish ends it before the
// report is printed. Finish dereferences the report, so it must come after BeginWalk.
void RunOutput::RunNotMade(const std::string& message) { console_.Say(ShownText(message)); }

void RunOutput::BeginWalk(const std::string& inboxFolder, std::optional<int64_t>, TerminalWriter&) {
  report_ = std::make_unique<RunReport>(inboxFolder);
}

void ConsoleOutput::BeginWalk(const std::string& inboxFolder, std::optional<int64_t> total,
                              TerminalWriter& trace) {
  RunOutput::BeginWalk(inboxFolder, total, trace);
  console_.ShowProgress(drawing_, total);
  console_.ShareTerminalWith(trace);
  console_.Progress().CountMessagesWhen(&tally_.countsMessages);
}

void ConsoleOutput::Progress(int64_t done, int64_t bytes, std::optional<double> share) {
  console_.Progress().SetShare(share);
  console_.Progress().Update(done, bytes);
}

void ConsoleOutput::SelectionEnded(int64_t items) {
  console_.Progress().SetShare(std::nullopt);
  console_.Progress().SetTotal(items);
}

void ConsoleOutput::Finish(const RunEnd& end) {
  console_.FinishProgress(end.done, end.bytes);
  // Asked only now, since a source may set the flag mid-walk; it must precede Print, which words
  // its first line by it.
  if (tally_.countsMessages) report_->CountMessages();
  report_->Print(console_);
  if (!end.traceKept.empty()) console_.Say(ShownText(end.traceKept));
  SayHints(tally_.hints, console_);
  if (!end.runError.empty()) console_.Say(end.runError);
}
