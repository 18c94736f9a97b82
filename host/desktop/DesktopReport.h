// SPDX-License-Identifier: MIT
// The desktop mode's report: the run shown in one notification, which a
// run that lasts more than a second shows with its progress, updated in
// place, and which ends as
//
//   summary: 7 of 9 messages imported
//   body:    Inbox: /home/u/.local/.../home/mail/in
//            /home/u/notes.txt: not a mail message
//            /home/u/old.eml: too large
//
// with the first few items not converted named, then "and K more", and
// the action "Open inbox" where the server offers it.
#ifndef HOST_DESKTOP_DESKTOP_REPORT_H
#define HOST_DESKTOP_DESKTOP_REPORT_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop/DesktopNotifications.h"
#include "host/report/ProgressLine.h"
#include "host/report/RunReport.h"

// The text of the progress notification, with how far the run is when
// the total or the share of the mbox read is known.
NotificationText ProgressNotice(const ProgressState& state);

// The text of the last notification: the counts, the inbox, the failures
// given (`shown`, of `failures` in all), and `runError` when the run
// could not go to its end; an error when anything was not converted.
NotificationText LastNotice(int64_t converted, int64_t total, const std::string& inboxFolder,
                            const std::vector<std::string>& shown, int64_t failures,
                            const std::string& runError);

// The text of a run that could not be made, for the reason `why`.
NotificationText NothingImportedNotice(const std::string& why);

class DesktopReport {
 public:
  using Clock = std::chrono::steady_clock;
  // No notification is shown before kFirstAfter has passed since the run
  // began, nor more than one every kInterval.
  static constexpr auto kFirstAfter = std::chrono::seconds(1);
  static constexpr auto kInterval = std::chrono::milliseconds(500);
  // How long the last notification's "Open inbox" is waited for, and so
  // stays on offer (in a server's list of notifications too) after the
  // run: long enough for a user who was away; then it is withdrawn.
  static constexpr auto kActionWait = std::chrono::minutes(10);

  // `began` is when the run began (the program started), which the
  // selection may already have been read from before the report is made.
  DesktopReport(std::unique_ptr<DesktopNotifications> notifications, std::string inboxFolder,
                Clock::time_point began);

  // Called for every state of the progress; shows one when it is due.
  void Progress(const ProgressState& state);
  // Shows the last notification, built from the run's report. False when
  // the server did not take it (it stopped answering): the report is to
  // be given elsewhere.
  [[nodiscard]] bool Finish(const RunReport& report, const std::string& runError);

 private:
  std::unique_ptr<DesktopNotifications> notifications_;
  std::string inboxFolder_;
  Clock::time_point nextShowing_;
};

#endif  // HOST_DESKTOP_DESKTOP_REPORT_H
