// SPDX-License-Identifier: MIT
// Desktop notifications of one run, as the session's notification server
// (org.freedesktop.Notifications) shows them: each new text takes the
// place of the one before, so that a run is one notification, updated in
// place. The progress is transient and of low urgency; the last text
// stays, offers to open the inbox, and is withdrawn when the process
// ends, so that no button is ever shown that nobody answers.
#ifndef HOST_DESKTOP_DESKTOP_NOTIFICATIONS_H
#define HOST_DESKTOP_DESKTOP_NOTIFICATIONS_H

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct NotificationText {
  // What the text tells, which gives its category: "transfer" while the
  // run goes on, "transfer.complete" or "transfer.error" at its end.
  enum class Kind { kProgress, kComplete, kError };

  std::string summary;  // the heading, short enough to read alone
  std::string body;     // lines under it; may be empty
  Kind kind = Kind::kProgress;
  // Of a progress: how far the run is, from 0 to 100, when that is known.
  std::optional<int> percent;
};

class DesktopNotifications {
 public:
  virtual ~DesktopNotifications() = default;

  // Shows the progress `text` in place of what this run showed before
  // (the first call shows a new notification). A text the server refuses
  // is dropped: the run goes on. Once the server has failed to answer in
  // time, nothing more is sent (see Answering).
  virtual void Show(const NotificationText& text) = 0;
  // Shows the run's last text in place of the others. Where the server
  // offers actions and `folder` is not empty, clicking it and its action
  // "Open inbox" open `folder` in the user's file manager, and the call
  // waits, at most `wait`, for the user to choose or to close it; then it
  // withdraws the notification. False when the server did not take it
  // (it was taken as gone before, or does not answer now).
  virtual bool ShowLast(const NotificationText& text, const std::string& folder,
                        std::chrono::milliseconds wait) = 0;
  // False once a call went unanswered for longer than a server that is
  // there takes: from then on, the run reports elsewhere.
  virtual bool Answering() const = 0;
};

// The notifications of the session bus's server, or nullptr, with the
// reason in `*why`, when there is no session bus or no server on it that
// answers. `say` is told, once, when a server stops answering during the
// run. Until the object is destroyed, SIGTERM, SIGINT and SIGHUP withdraw
// the notification shown before they end the process as they would have.
std::unique_ptr<DesktopNotifications> ConnectDesktopNotifications(
    std::string* why, std::function<void(const std::string&)> say);

#endif  // HOST_DESKTOP_DESKTOP_NOTIFICATIONS_H
