// SPDX-License-Identifier: MIT
// The notifications of a run through GDBus, on the session bus.
#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "host/desktop/DesktopNotifications.h"
#include "host/desktop/FolderOpening.h"
#include "host/desktop/SignalWatch.h"
#include "host/desktop/Translation.h"

namespace {

constexpr char kServer[] = "org.freedesktop.Notifications";
constexpr char kServerPath[] = "/org/freedesktop/Notifications";
constexpr char kAppName[] = "inbox-import";
constexpr char kIcon[] = "mail-message-new";
constexpr char kOpenInbox[] = "open-inbox";
// What clicking the notification itself does.
constexpr char kDefaultAction[] = "default";
// A server that is running answers within this, busy as the desktop may
// be; one that does not is taken as gone, so that it slows the run down
// once at most.
constexpr int kCallTimeoutMs = 2000;
// The bus may have to start a server first.
constexpr int kStartTimeoutMs = 10000;
// The urgencies a notification server knows: low, normal (and critical).
constexpr guchar kLowUrgency = 0;
constexpr guchar kNormalUrgency = 1;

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

const char* CategoryOf(NotificationText::Kind kind) {
  switch (kind) {
    case NotificationText::Kind::kProgress:
      return "transfer";
    case NotificationText::Kind::kComplete:
      return "transfer.complete";
    case NotificationText::Kind::kError:
      break;
  }
  return "transfer.error";
}

GVariant* HintsOf(const NotificationText& text) {
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kAppName));
  g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string(CategoryOf(text.kind)));
  const bool progress = text.kind == NotificationText::Kind::kProgress;
  g_variant_builder_add(&hints, "{sv}", "urgency",
                        g_variant_new_byte(progress ? kLowUrgency : kNormalUrgency));
  // A progress is of no use once the run is over: a server that keeps a
  // history of notifications leaves it out.
  if (progress) g_variant_builder_add(&hints, "{sv}", "transient", g_variant_new_boolean(TRUE));
  if (text.percent)
    g_variant_builder_add(&hints, "{sv}", "value",
                          g_variant_new_int32(std::clamp(*text.percent, 0, 100)));
  return g_variant_builder_end(&hints);
}

// What the user did with the last notification.
struct Answer {
  guint32 id = 0;
  bool ended = false;
  bool openInbox = false;
  std::string activationToken;
};

void HearServer(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                GVariant* parameters, gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  guint32 id = 0;
  const gchar* text = nullptr;
  if (g_strcmp0(signal, "ActivationToken") == 0 &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    g_variant_get(parameters, "(u&s)", &id, &text);
    if (id == answer->id) answer->activationToken = text;
  } else if (g_strcmp0(signal, "ActionInvoked") == 0 &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    g_variant_get(parameters, "(u&s)", &id, &text);
    if (id != answer->id) return;
    answer->openInbox = g_strcmp0(text, kOpenInbox) == 0 || g_strcmp0(text, kDefaultAction) == 0;
    answer->ended = true;
  } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    if (id == answer->id) answer->ended = true;
  }
}

class SessionNotifications : public DesktopNotifications {
 public:
  SessionNotifications(GObjectPtr<GDBusConnection> bus, std::vector<std::string> capabilities,
                       std::function<void(const std::string&)> say)
      : bus_(std::move(bus)), capabilities_(std::move(capabilities)), say_(std::move(say)) {}

  // Withdraws the notification shown when a signal ends the run.
  void WatchSignals(const sigset_t& signals) {
    watch_ = SignalWatch::Start(signals, [this] { Withdraw(); });
  }

  void Show(const NotificationText& text) override { Notify(text, false); }
  bool ShowLast(const NotificationText& text, const std::string& folder,
                std::chrono::milliseconds wait) override;
  bool Answering() const override { return answering_; }

 private:
  bool Offers(const char* capability) const {
    return std::find(capabilities_.begin(), capabilities_.end(), capability) != capabilities_.end();
  }
  // Sends the text in place of the one before, `withActions` offering
  // the inbox; false when the server refused it or did not answer.
  bool Notify(const NotificationText& text, bool withActions);
  // Calls the server; a call it leaves unanswered makes it taken as gone.
  VariantPtr Call(const char* method, GVariant* parameters, const GVariantType* replyType);
  void WaitForAnswer(Answer* answer, std::chrono::milliseconds wait);
  // Takes the notification shown off the screen.
  void Withdraw();

  GObjectPtr<GDBusConnection> bus_;
  std::vector<std::string> capabilities_;
  std::function<void(const std::string&)> say_;
  std::atomic<bool> answering_{true};
  std::atomic<guint32> id_{0};  // the notification shown, 0 before the first
  // Last: stopped first, before what it uses goes.
  std::unique_ptr<SignalWatch> watch_;
};

VariantPtr SessionNotifications::Call(const char* method, GVariant* parameters,
                                      const GVariantType* replyType) {
  if (!answering_) {
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    return nullptr;
  }
  GError* error = nullptr;
  VariantPtr reply(g_dbus_connection_call_sync(bus_.get(), kServer, kServerPath, kServer, method,
                                               parameters, replyType, G_DBUS_CALL_FLAGS_NONE,
                                               kCallTimeoutMs, nullptr, &error));
  ErrorPtr owned(error);
  if (reply == nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) &&
      answering_.exchange(false))
    say_("the notification server did not answer within " + std::to_string(kCallTimeoutMs / 1000) +
         " s; the rest of the run is reported here");
  return reply;
}

bool SessionNotifications::Notify(const NotificationText& text, bool withActions) {
  // Servers that read markup in the body would take a "<" in a file name
  // for a tag.
  const std::string body = Offers("body-markup") ? Escaped(text.body) : text.body;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (withActions) {
    // TRANSLATORS: the button of the last notification; it shows the inbox folder.
    const char* label = Translated("Open inbox");
    g_variant_builder_add(&actions, "s", kDefaultAction);
    g_variant_builder_add(&actions, "s", label);
    g_variant_builder_add(&actions, "s", kOpenInbox);
    g_variant_builder_add(&actions, "s", label);
  }
  // The server's own time for every text: a progress is replaced soon,
  // and the last one is taken away when the process ends.
  constexpr gint32 kServerDefaultExpiry = -1;
  VariantPtr reply =
      Call("Notify",
           g_variant_new("(susssas@a{sv}i)", kAppName, id_.load(), kIcon, text.summary.c_str(),
                         body.c_str(), &actions, HintsOf(text), kServerDefaultExpiry),
           G_VARIANT_TYPE("(u)"));
  if (reply == nullptr) return false;
  guint32 id = 0;
  g_variant_get(reply.get(), "(u)", &id);
  id_ = id;
  return true;
}

void SessionNotifications::Withdraw() {
  const guint32 id = id_.exchange(0);
  if (id != 0) Call("CloseNotification", g_variant_new("(u)", id), nullptr);
}

bool SessionNotifications::ShowLast(const NotificationText& text, const std::string& folder,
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
  const bool shown = Notify(text, withActions);
  if (shown && withActions) {
    answer.id = id_;
    WaitForAnswer(&answer, wait);
    // Nobody hears the buttons once the process is gone.
    if (!answer.ended) Withdraw();
  }
  g_dbus_connection_signal_unsubscribe(bus_.get(), subscription);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (answer.openInbox) {
    OpenFolder(bus_.get(), folder, answer.activationToken);
    // A file manager started through the bus (D-Bus activatable) is asked
    // on this same connection, whose queue the process may not outlive.
    g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr);
  }
  return shown;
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

std::vector<std::string> Capabilities(GVariant* reply) {
  std::vector<std::string> capabilities;
  GVariantIter* names = nullptr;
  g_variant_get(reply, "(as)", &names);
  const gchar* name = nullptr;
  while (g_variant_iter_next(names, "&s", &name)) capabilities.push_back(name);
  g_variant_iter_free(names);
  return capabilities;
}

// Whether the server's name has an owner now: if not, the bus starts one
// on the first call, which may take a while.
bool ServerRunning(GDBusConnection* bus) {
  VariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kServer), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
      nullptr, nullptr));
  gboolean owned = FALSE;
  if (reply != nullptr) g_variant_get(reply.get(), "(b)", &owned);
  return owned;
}

// What the server offers, which also tells whether there is one.
VariantPtr AskCapabilities(GDBusConnection* bus, std::string* why) {
  GError* error = nullptr;
  VariantPtr reply(g_dbus_connection_call_sync(
      bus, kServer, kServerPath, kServer, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, ServerRunning(bus) ? kCallTimeoutMs : kStartTimeoutMs, nullptr,
      &error));
  ErrorPtr owned(error);
  if (reply == nullptr) *why = std::string("no notification server: ") + error->message;
  return reply;
}

}  // namespace

std::unique_ptr<DesktopNotifications> ConnectDesktopNotifications(
    std::string* why, std::function<void(const std::string&)> say) {
  // Before the bus's own threads start, so that they inherit the mask and
  // the watch alone hears the signals.
  const sigset_t endingSignals = SignalWatch::BlockEndingSignals();
  GError* error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  ErrorPtr busError(error);
  VariantPtr capabilities;
  if (bus == nullptr)
    *why = std::string("no session bus: ") + busError->message;
  else
    capabilities = AskCapabilities(bus.get(), why);
  if (capabilities == nullptr) {
    SignalWatch::Unblock(endingSignals);
    return nullptr;
  }
  StartTranslation();
  auto notifications = std::make_unique<SessionNotifications>(
      std::move(bus), Capabilities(capabilities.get()), std::move(say));
  notifications->WatchSignals(endingSignals);
  return notifications;
}
