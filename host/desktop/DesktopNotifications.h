// SPDX-License-Identifier: MIT
// Desktop notifications of one run, as the session's notification server
// (org.freedesktop.Notifications) shows them: each new text takes the
// place of the one before, so that a run is one notification, updated in
// place, and its last text offers to open the inbox.
#ifndef HOST_DESKTOP_DESKTOP_NOTIFICATIONS_H
#define HOST_DESKTOP_DESKTOP_NOTIFICATIONS_H

#include <chrono>
#include <memory>
#include <string>

struct NotificationText {
  std::string summary;  // the heading, one line
  std::string body;     // lines under it; may be empty
};

class DesktopNotifications {
 public:
  virtual ~DesktopNotifications() = default;

  // Shows `text` in place of what this run showed before (the first call
  // shows a new notification). A text the server refuses is dropped: the
  // run goes on.
  virtual void Show(const NotificationText& text) = 0;
  // Shows the run's last text in place of the others. Where the server
  // offers actions and `folder` is not empty, it carries "Open inbox",
  // and the call waits, at most
  // `wait`, for the user to choose it or close the notification; chosen,
  // `folder` is opened in the file manager (org.freedesktop.FileManager1's
  // ShowFolders, else xdg-open).
  virtual void ShowLast(const NotificationText& text, const std::string& folder,
                        std::chrono::milliseconds wait) = 0;
};

// The notifications of the session bus's server, or nullptr, with the
// reason in `*why`, when there is no session bus or no server on it.
std::unique_ptr<DesktopNotifications> ConnectDesktopNotifications(std::string* why);

#endif  // HOST_DESKTOP_DESKTOP_NOTIFICATIONS_H
