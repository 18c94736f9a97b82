// SPDX-License-Identifier: MIT
// The notifications of a run through GDBus, on the session bus.
#include <gio/gio.h>

#include <algorithm>
#include <vector>

#include "host/desktop/DesktopNotifications.h"

namespace {

constexpr char kServer[] = "org.freedesktop.Notifications";
constexpr char kServerPath[] = "/org/freedesktop/Notifications";
constexpr char kAppName[] = "inbox-import";
constexpr char kIcon[] = "mail-message-new";
constexpr char kOpenInbox[] = "open-inbox";
// A server that does not answer within this is taken as none.
constexpr int kCallTimeoutMs = 5000;

// Owns a GObject reference.
template <typename T>
struct Unref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, Unref<T>>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

std::string Escaped(const std::string& text) {
  gchar* escaped = g_markup_escape_text(text.c_str(), -1);
  std::string result = escaped;
  g_free(escaped);
  return result;
}

// What the user's choice on the last notification was.
struct Answer {
  guint32 id = 0;
  bool ended = false;
  bool openInbox = false;
};

void HearServer(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                GVariant* parameters, gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  guint32 id = 0;
  if (g_strcmp0(signal, "ActionInvoked") == 0) {
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    if (id != answer->id) return;
    answer->openInbox = g_strcmp0(action, kOpenInbox) == 0;
    answer->ended = true;
  } else if (g_strcmp0(signal, "NotificationClosed") == 0) {
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    if (id == answer->id) answer->ended = true;
  }
}

class SessionNotifications : public DesktopNotifications {
 public:
  SessionNotifications(GObjectPtr<GDBusConnection> bus, std::vector<std::string> capabilities)
      : bus_(std::move(bus)), capabilities_(std::move(capabilities)) {}

  void Show(const NotificationText& text) override { Notify(text, false, false); }
  void ShowLast(const NotificationText& text, const std::string& folder,
                std::chrono::milliseconds wait) override;

 private:
  bool Offers(const char* capability) const {
    return std::find(capabilities_.begin(), capabilities_.end(), capability) != capabilities_.end();
  }
  // Sends the text in place of the one before, `withActions` offering
  // "Open inbox"; false when the server refused it.
  bool Notify(const NotificationText& text, bool last, bool withActions);
  void WaitForAnswer(Answer* answer, std::chrono::milliseconds wait);
  void OpenFolder(const std::string& folder);

  GObjectPtr<GDBusConnection> bus_;
  std::vector<std::string> capabilities_;
  guint32 id_ = 0;  // the notification shown, 0 before the first
};

bool SessionNotifications::Notify(const NotificationText& text, bool last, bool withActions) {
  // Servers that read markup in the body would take a "<" in a file name
  // for a tag.
  const std::string body = Offers("body-markup") ? Escaped(text.body) : text.body;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (withActions) {
    g_variant_builder_add(&actions, "s", kOpenInbox);
    g_variant_builder_add(&actions, "s", "Open inbox");
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kAppName));
  // Progress stays until it is replaced; the last follows the server's
  // own habit.
  const gint32 expires = last ? -1 : 0;
  GError* error = nullptr;
  VariantPtr reply(g_dbus_connection_call_sync(
      bus_.get(), kServer, kServerPath, kServer, "Notify",
      g_variant_new("(susssasa{sv}i)", kAppName, id_, kIcon, text.summary.c_str(), body.c_str(),
                    &actions, &hints, expires),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error));
  ErrorPtr owned(error);
  if (reply == nullptr) return false;
  g_variant_get(reply.get(), "(u)", &id_);
  return true;
}

void SessionNotifications::ShowLast(const NotificationText& text, const std::string& folder,
                                    std::chrono::milliseconds wait) {
  // The answer is listened for before the notification is shown: a user
  // (or a server) may answer at once.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  Answer answer;
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus_.get(), kServer, kServer, nullptr, kServerPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      HearServer, &answer, nullptr);
  const bool withActions = !folder.empty() && Offers("actions");
  if (Notify(text, true, withActions) && withActions) {
    answer.id = id_;
    WaitForAnswer(&answer, wait);
  }
  g_dbus_connection_signal_unsubscribe(bus_.get(), subscription);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (answer.openInbox) OpenFolder(folder);
}

void SessionNotifications::WaitForAnswer(Answer* answer, std::chrono::milliseconds wait) {
  GMainContext* context = g_main_context_get_thread_default();
  bool timedOut = false;
  GSource* timer = g_timeout_source_new(static_cast<guint>(wait.count()));
  g_source_set_callback(
      timer,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  g_source_attach(timer, context);
  while (!answer->ended && !timedOut) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
}

void SessionNotifications::OpenFolder(const std::string& folder) {
  // Made without GFile, which would start the desktop's virtual file
  // system for nothing.
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  if (uri == nullptr) return;
  const gchar* uris[] = {uri, nullptr};
  GError* error = nullptr;
  VariantPtr reply(g_dbus_connection_call_sync(
      bus_.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowFolders", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error));
  ErrorPtr owned(error);
  g_free(uri);
  if (reply != nullptr) return;
  // No file manager on the bus: the one the desktop opens folders with.
  const gchar* command[] = {"xdg-open", folder.c_str(), nullptr};
  g_spawn_async(nullptr, const_cast<gchar**>(command), nullptr,
                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                nullptr, nullptr, nullptr);
}

std::vector<std::string> Capabilities(GVariant* reply) {
  std::vector<std::string> capabilities;
  GVariantIter* names = nullptr;
  g_variant_get(reply, "(as)", &names);
  const gchar* name = nullptr;
  while (g_variant_iter_next(names, "&s", &name)) capabilities.push_back(name);
  g_variant_iter_free(names);
  return capabilities;
}

}  // namespace

std::unique_ptr<DesktopNotifications> ConnectDesktopNotifications(std::string* why) {
  GError* error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  ErrorPtr busError(error);
  if (bus == nullptr) {
    *why = std::string("no session bus: ") + busError->message;
    return nullptr;
  }
  // Asking for what the server offers also tells whether there is one: a
  // bus may start it on demand.
  error = nullptr;
  VariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), kServer, kServerPath, kServer, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error));
  ErrorPtr callError(error);
  if (reply == nullptr) {
    *why = std::string("no notification server: ") + callError->message;
    return nullptr;
  }
  return std::make_unique<SessionNotifications>(std::move(bus), Capabilities(reply.get()));
}
