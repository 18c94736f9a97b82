// inbox-import: the command a user runs. It plays the file manager's part
// for the inbox-import add-on: loads the image, hands it the selection and
// lets it convert.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "AddonImage.h"
#include "BootFolder.h"
#include "BootVolume.h"
#include "Delivery.h"
#include "Entry.h"
#include "HostOptions.h"
#include "LocalZone.h"
#include "Message.h"

namespace {

constexpr int kRunFailed = 1;
constexpr int kUsageError = 2;

int Fail(int status, const std::string& message) {
  fprintf(stderr, "inbox-import: %s\n", message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, &options, &error))
    return Fail(kUsageError, error + "\nTry 'inbox-import --help'.");
  if (options.help) {
    fputs(HostUsage(), stdout);
    return 0;
  }
  for (const std::string& list : options.listFiles)
    if (!ReadFileList(list, options.nulSeparated, &options.files, &error))
      return Fail(kRunFailed, error);
  if (options.files.empty()) {
    fputs(HostUsage(), stderr);
    return Fail(kUsageError, "no FILE given");
  }

  std::string boot = options.bootFolder.empty() ? DefaultBootFolder() : options.bootFolder;
  if (boot.empty()) return Fail(kRunFailed, "no boot folder: set HOME or use --boot");
  if (SetBootVolume(boot.c_str()) != B_OK) return Fail(kRunFailed, "bad boot folder " + boot);
  AddonImage image;
  const std::string path = options.addonImage.empty() ? DefaultAddonImage() : options.addonImage;
  if (!image.Load(path, &error)) return Fail(kRunFailed, error);
  if (!PrepareInbox(BootVolume(), &error)) return Fail(kRunFailed, error);

  // Sent to a file or a pipe, the trace of a conversion (its text first)
  // then leaves in one write at the first line the add-on flushes, not in
  // pieces; a terminal keeps its lines as they come.
  static char traceBuffer[1 << 16];
  if (!isatty(STDOUT_FILENO)) setvbuf(stdout, traceBuffer, _IOFBF, sizeof(traceBuffer));

  ReadLocalZoneOnce();

  BMessage selection(B_REFS_RECEIVED);
  for (const std::string& file : options.files) {
    const entry_ref ref(file.c_str());
    selection.AddRef("refs", &ref);
  }
  SetSyncDelivery(options.sync);
  const entry_ref window(".");
  image.ProcessRefs()(window, &selection, nullptr);
  fflush(stdout);
  // The messages' names on the disk too, before the run reports.
  if (options.sync) {
    const status_t synced = SyncDeliveredFolders();
    if (synced != B_OK)
      return Fail(kRunFailed,
                  std::string("cannot flush the inbox to the disk: ") + StatusText(synced));
  }
  return 0;
}
