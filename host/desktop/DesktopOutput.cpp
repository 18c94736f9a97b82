// SPDX-License-Identifier: MIT
#include "host/desktop/DesktopOutput.h"

#include <chrono>

#include "common/DisplayText.h"

// The notifications stay here only until BeginWalk moves them into the DesktopReport; Progress and
// Finish dereference desktop_, so BeginWalk has to come before either.
DesktopOutput::DesktopOutput(std::unique_ptr<DesktopNotifications> notifications,
                             DesktopReport::Clock::time_point began)
    : notifications_(std::move(notifications)), began_(began) {}

void DesktopOutput::RunNotMade(const std::string& message) {
  RunOutput::RunNotMade(message);
  // Null once BeginWalk has moved the pointer on; the base class's handling above is then all that
  // happens. With no folder no action is offered, so ShowLast does not wait.
  if (notifications_ != nullptr)
    (void)notifications_->ShowLast(NothingImportedNotice(ShownText(message)), "",
                                   std::chrono::milliseconds(0));
}

void DesktopOutput::BeginWalk(const std::string& inboxFolder, std::optional<int64_t> total,
                              TerminalWriter& trace) {
  RunOutput::BeginWalk(inboxFolder, total, trace);
  total_ = total;
  desktop_ = std::make_unique<DesktopReport>(std::move(notifications_), inboxFolder, began_);
}

void DesktopOutput::Progress(int64_t done, int64_t bytes, std::optional<double> share) {
  ProgressState state;
  state.done = done;
  state.total = total_;
  state.bytes = bytes;
  state.share = share;
  desktop_->Progress(state);
}

// Later Progress calls copy this total: 30 done of 120 then reads "30 of 120 messages", at 25
// percent.
void DesktopOutput::SelectionEnded(int64_t items) { total_ = items; }

void DesktopOutput::Finish(const RunEnd& end) {
  if (tally_.countsMessages) report_->CountMessages();
  // A server that stopped answering takes no report: standard error does.
  if (!desktop_->Finish(*report_, end.runError)) {
    report_->Print(console_);
    if (!end.traceKept.empty()) console_.Say(ShownText(end.traceKept));
  }
  // Said even when the notification was taken, which also carries it.
  if (!end.runError.empty()) console_.Say(end.runError);
}
