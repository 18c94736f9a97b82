// SPDX-License-Identifier: MIT
#include "host/desktop/FolderOpening.h"

namespace {

// A FileManager1 call waits no longer than this for a file manager that
// is running: one that does not answer by then is as good as none.
constexpr int kFileManagerTimeoutMs = 2000;

// False, with no default application or a failed launch, sends OpenFolder on to its next way.
bool OpenInDefaultApplication(const gchar* uri, const std::string& activationToken) {
  GAppInfo* application = g_app_info_get_default_for_type("inode/directory", FALSE);
  if (application == nullptr) return false;
  GAppLaunchContext* context = g_app_launch_context_new();
  // Set on the launch context, the variables reach the launched application and leave this
  // process's own environment as it was.
  if (!activationToken.empty()) {
    // Wayland's activation and X11's startup notification name it so.
    g_app_launch_context_setenv(context, "XDG_ACTIVATION_TOKEN", activationToken.c_str());
    g_app_launch_context_setenv(context, "DESKTOP_STARTUP_ID", activationToken.c_str());
  }
  // A list of one element, on the stack: there is nothing to free after the launch.
  GList uris = {const_cast<gchar*>(uri), nullptr, nullptr};
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_uris(application, &uris, context, &error);
  if (error != nullptr) g_error_free(error);
  g_object_unref(context);
  g_object_unref(application);
  return launched;
}

bool ShowInRunningFileManager(GDBusConnection* bus, const gchar* uri,
                              const std::string& activationToken) {
  // The "^as" in the format below reads strings up to a null pointer, so the array must end with
  // one.
  const gchar* uris[] = {uri, nullptr};
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowFolders",
      g_variant_new("(^ass)", uris, activationToken.c_str()), nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kFileManagerTimeoutMs, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  // Any reply counts as shown; an error, a timeout or a name without an owner gives none.
  if (reply == nullptr) return false;
  g_variant_unref(reply);
  return true;
}

// True means that xdg-open was started, not that it opened the folder: the call does not wait for
// it. The path is passed as one argument with no shell between, so spaces or quotes in it need no
// escaping.
bool RunXdgOpen(const std::string& folder) {
  const gchar* command[] = {"xdg-open", folder.c_str(), nullptr};
  return g_spawn_async(nullptr, const_cast<gchar**>(command), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                       nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

bool OpenFolder(GDBusConnection* bus, const std::string& folder,
                const std::string& activationToken) {
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  if (uri == nullptr) return false;
  const bool opened = OpenInDefaultApplication(uri, activationToken) ||
                      ShowInRunningFileManager(bus, uri, activationToken) || RunXdgOpen(folder);
  g_free(uri);
  return opened;
}
