// SPDX-License-Identifier: MIT
#include "host/desktop/DesktopReport.h"

#include <cmath>

#include "host/desktop/Translation.h"
#include "host/report/NumberText.h"

namespace {

int Percent(double share) {
  return static_cast<int>(std::floor((share < 0 ? 0 : share > 1 ? 1 : share) * 100));
}

}  // namespace

NotificationText ProgressNotice(const ProgressState& state) {
  // TRANSLATORS: the heading of the notification while messages are imported.
  NotificationText text{Translated("Importing into inbox"), "", NotificationText::Kind::kProgress,
                        std::nullopt};
  const std::string done = GroupedNumber(state.done);
  if (state.total) {
    // TRANSLATORS: the messages done so far, of all; the numbers come grouped ("1,234").
    text.body = Filled(TranslatedPlural("%s of %s message", "%s of %s messages", *state.total),
                       done.c_str(), GroupedNumber(*state.total).c_str());
    if (*state.total > 0)
      text.percent = Percent(static_cast<double>(state.done) / static_cast<double>(*state.total));
  } else {
    // TRANSLATORS: the messages done so far, when it is not known of how many.
    const char* format = TranslatedPlural("%s message done", "%s messages done", state.done);
    text.body = Filled(format, done.c_str());
  }
  if (state.share) {
    // TRANSLATORS: the count above, then the share of the mbox file read.
    const char* format = Translated("%s, %d%% of the mbox");
    text.body = Filled(format, text.body.c_str(), Percent(*state.share));
    if (!text.percent) text.percent = Percent(*state.share);
  }
  return text;
}

NotificationText LastNotice(int64_t converted, int64_t total, const std::string& inboxFolder,
                            const std::vector<std::string>& shown, int64_t failures,
                            const std::string& runError) {
  NotificationText text{
      // TRANSLATORS: the heading of the notification at the end: the messages
      // imported, of all that were selected.
      Filled(TranslatedPlural("%s of %s message imported", "%s of %s messages imported", total),
             GroupedNumber(converted).c_str(), GroupedNumber(total).c_str()),
      // TRANSLATORS: the first line under it: the path of the inbox folder.
      Filled(Translated("Inbox: %s"), PrintableLabel(inboxFolder).c_str()),
      failures > 0 || !runError.empty() ? NotificationText::Kind::kError
                                        : NotificationText::Kind::kComplete,
      std::nullopt};
  for (const std::string& failure : shown) text.body += "\n" + failure;
  const int64_t more = failures - static_cast<int64_t>(shown.size());
  if (more > 0)
    // TRANSLATORS: after the first few files that were not imported.
    text.body += "\n" + Filled(TranslatedPlural("and %s more", "and %s more", more),
                               GroupedNumber(more).c_str());
  if (!runError.empty()) text.body += "\n" + runError;
  return text;
}

NotificationText NothingImportedNotice(const std::string& why) {
  // TRANSLATORS: the heading when the run could not be made at all.
  return {Translated("Nothing imported into the inbox"), why, NotificationText::Kind::kError,
          std::nullopt};
}

// Counting from `began` lets a report made 3 seconds into the run show its first progress at once.
DesktopReport::DesktopReport(std::unique_ptr<DesktopNotifications> notifications,
                             std::string inboxFolder, Clock::time_point began)
    : notifications_(std::move(notifications)),
      inboxFolder_(std::move(inboxFolder)),
      nextShowing_(began + kFirstAfter) {}

void DesktopReport::Progress(const ProgressState& state) {
  const Clock::time_point now = Clock::now();
  if (now < nextShowing_ || !notifications_->Answering()) return;
  nextShowing_ = now + kInterval;
  notifications_->Show(ProgressNotice(state));
}

bool DesktopReport::Finish(const RunReport& report, const std::string& runError) {
  return notifications_->ShowLast(
      LastNotice(report.Total() - report.NotConvertedCount(), report.Total(), inboxFolder_,
                 report.FirstNotConverted(), report.NotConvertedCount(), runError),
      inboxFolder_, kActionWait);
}
