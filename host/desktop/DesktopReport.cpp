// SPDX-License-Identifier: MIT
#include "host/desktop/DesktopReport.h"

#include <cmath>

#include "host/report/NumberText.h"

namespace {

std::string Messages(int64_t count) { return count == 1 ? " message" : " messages"; }

}  // namespace

NotificationText ProgressNotice(const ProgressState& state) {
  NotificationText text{"Importing into inbox", GroupedNumber(state.done)};
  if (state.total) text.body += " of " + GroupedNumber(*state.total);
  text.body += state.total ? Messages(*state.total) : Messages(state.done) + " done";
  if (state.share) {
    const double share = *state.share < 0 ? 0 : *state.share > 1 ? 1 : *state.share;
    text.body += ", " + std::to_string(static_cast<int>(share * 100)) + "% of the mbox";
  }
  return text;
}

NotificationText LastNotice(int64_t converted, int64_t total, const std::string& inboxFolder,
                            const std::vector<std::string>& shown, int64_t failures,
                            const std::string& runError) {
  NotificationText text{GroupedNumber(converted) + " of " + GroupedNumber(total) + Messages(total) +
                            " imported into " + PrintableLabel(inboxFolder),
                        ""};
  auto addLine = [&text](const std::string& line) {
    text.body += (text.body.empty() ? "" : "\n") + line;
  };
  for (const std::string& failure : shown) addLine(failure);
  const int64_t more = failures - static_cast<int64_t>(shown.size());
  if (more > 0) addLine("and " + GroupedNumber(more) + " more");
  if (!runError.empty()) addLine(runError);
  return text;
}

DesktopReport::DesktopReport(std::unique_ptr<DesktopNotifications> notifications,
                             std::string inboxFolder, Clock::time_point began)
    : notifications_(std::move(notifications)),
      inboxFolder_(std::move(inboxFolder)),
      nextShowing_(began + kFirstAfter) {}

void DesktopReport::Progress(const ProgressState& state) {
  const Clock::time_point now = Clock::now();
  if (now < nextShowing_) return;
  nextShowing_ = now + kInterval;
  notifications_->Show(ProgressNotice(state));
}

void DesktopReport::Finish(const RunReport& report, const std::string& runError) {
  notifications_->ShowLast(
      LastNotice(report.Total() - report.NotConvertedCount(), report.Total(), inboxFolder_,
                 report.FirstNotConverted(),
                 report.NotConvertedCount(), runError),
      inboxFolder_, kActionWait);
}
