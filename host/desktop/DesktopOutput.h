// SPDX-License-Identifier: MIT
// The run's output in the desktop mode, when the session has a
// notification server: the progress and the report in one notification
// (DesktopReport); remarks, and why the run failed, on standard error as
// ever, and the report too when the server stopped answering. No progress
// line and no hints: nobody reads a terminal there.
#ifndef HOST_DESKTOP_DESKTOP_OUTPUT_H
#define HOST_DESKTOP_DESKTOP_OUTPUT_H

#include <memory>
#include <optional>
#include <string>

#include "host/desktop/DesktopNotifications.h"
#include "host/desktop/DesktopReport.h"
#include "host/report/RunOutput.h"

class DesktopOutput : public RunOutput {
 public:
  // `began` is when the run began (the program started): the first
  // progress notification waits a while from then.
  DesktopOutput(std::unique_ptr<DesktopNotifications> notifications,
                DesktopReport::Clock::time_point began);

  void RunNotMade(const std::string& message) override;
  void BeginWalk(const std::string& inboxFolder, std::optional<int64_t> total,
                 TerminalWriter& trace) override;
  void Progress(int64_t done, int64_t bytes, std::optional<double> share) override;
  void SelectionEnded(int64_t items) override;
  void Finish(const RunEnd& end) override;

 private:
  // Until BeginWalk hands them to `desktop_`.
  std::unique_ptr<DesktopNotifications> notifications_;
  DesktopReport::Clock::time_point began_;
  std::unique_ptr<DesktopReport> desktop_;
  std::optional<int64_t> total_;
};

#endif  // HOST_DESKTOP_DESKTOP_OUTPUT_H
