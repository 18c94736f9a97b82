// inbox-import: the command a user runs. It plays the file manager's part
// for the inbox-import add-on: loads the image, hands it the selection,
// lets it convert, and reports how each file fared.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AddonImage.h"
#include "BootFolder.h"
#include "BootVolume.h"
#include "Delivery.h"
#include "DesktopNotifications.h"
#include "DesktopReport.h"
#include "DisplayText.h"
#include "ExitStatus.h"
#include "HostOptions.h"
#include "HostRun.h"
#include "LocalZone.h"
#include "MailSources.h"
#include "Selection.h"
#include "SourceContext.h"
#include "TraceOutput.h"

namespace {

// The notifications of the desktop mode, where the session has a server.
std::unique_ptr<DesktopNotifications> notifications;

// The message names paths as given, shown as a terminal may show them.
int Fail(int status, const std::string& message) {
  fprintf(stderr, "inbox-import: %s\n", ShownText(message).c_str());
  if (notifications != nullptr)
    notifications->ShowLast({"Nothing imported into the inbox", ShownText(message)}, "",
                            std::chrono::milliseconds(0));
  return status;
}

// A reader of the trace that goes away (`| head`), or a file size limit
// reached, must not end the run: the write fails and says why instead.
void KeepRunningWhenOutputIsRefused() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

// The FILE arguments first, then the lists, in the order given, each
// path read as mail the way the options ask, sharing `context`.
std::unique_ptr<Selection> OpenSelection(const HostOptions& options, SourceContext* context,
                                         std::string* error) {
  auto selection = std::make_unique<Selection>();
  selection->Add(std::make_unique<MailSources>(PathArguments(options.files), context));
  for (const std::string& list : options.listFiles) {
    std::unique_ptr<ItemSource> listed =
        ListedPaths(list, options.nulSeparated ? '\0' : '\n', error);
    if (listed == nullptr) return nullptr;
    selection->Add(std::make_unique<MailSources>(std::move(listed), context));
  }
  return selection;
}

// The inbox folder as the report names it: the folder the messages land
// in, should a part of its path be a symbolic link.
std::string RealInboxFolder() {
  const std::string inbox = BootVolume() + "/home/mail/in";
  char* real = ::realpath(inbox.c_str(), nullptr);
  if (real == nullptr) return inbox;
  const std::string resolved = real;
  std::free(real);
  return resolved;
}

// A list read from standard input takes it: a FILE "-" then finds it read.
bool ListOnStandardInput(const HostOptions& options) {
  return std::find(options.listFiles.begin(), options.listFiles.end(), "-") !=
         options.listFiles.end();
}

}  // namespace

int main(int argc, char** argv) {
  const auto began = DesktopReport::Clock::now();
  KeepRunningWhenOutputIsRefused();
  HostOptions options;
  switch (ParseHostOptions(argc, argv, &options)) {
    case CommandLine::kShowHelp:
      fputs(HostUsage(), stdout);
      return 0;
    case CommandLine::kShowVersion:
      puts("inbox-import " INBOX_IMPORT_VERSION);
      return 0;
    case CommandLine::kWrongUse:
      fputs("Try 'inbox-import --help' for more information.\n", stderr);
      return kUsageError;
    case CommandLine::kConvert:
      break;
  }
  if (options.desktop) {
    std::string why;  // without a server the report goes to standard error
    notifications = ConnectDesktopNotifications(&why);
  }
  StandardErrorNotices notices;
  SourceContext context;
  context.options = options.reading;
  context.notices = &notices;
  context.standardInputTaken = ListOnStandardInput(options);
  // Known before the first source is looked at: none of them may be it.
  if (options.trace == TraceTarget::kFile)
    TraceOutput::NoteTarget(options.traceFile, options.listFiles, &context.traceFiles);
  std::string error;
  std::unique_ptr<Selection> selection = OpenSelection(options, &context, &error);
  if (selection == nullptr) return Fail(kRunFailed, error);
  if (selection->IsEmpty()) {
    if (!selection->Error().empty()) return Fail(kRunFailed, selection->Error());
    // FILEs that stand for nothing (empty folders with -r) make a run with
    // nothing in it, reported as such; no FILE at all is a wrong command.
    if (options.files.empty()) {
      fputs(HostUsage(), stderr);
      return Fail(kUsageError, "no FILE given");
    }
  }

  const std::string boot = options.bootFolder.empty() ? DefaultBootFolder() : options.bootFolder;
  if (boot.empty()) return Fail(kRunFailed, "no boot folder: set HOME or use --boot");
  if (SetBootVolume(boot.c_str()) != B_OK) return Fail(kRunFailed, "bad boot folder " + boot);
  const std::string imagePath =
      options.addonImage.empty() ? DefaultAddonImage() : options.addonImage;
  std::unique_ptr<AddonImage> image = AddonImage::Load(imagePath, &error);
  if (image == nullptr) return Fail(kRunFailed, error);
  if (!PrepareInbox(BootVolume(), &error)) return Fail(kRunFailed, error);
  std::unique_ptr<TraceOutput> trace = TraceOutput::Open(options.trace, options.traceFile, &error);
  if (trace == nullptr) return Fail(kRunFailed, error);
  trace->NoteOwnFile(&context.traceFiles);

  ReadLocalZoneOnce();
  SetSyncDelivery(options.sync);
  const std::string inbox = RealInboxFolder();
  std::unique_ptr<DesktopReport> desktop;
  if (notifications != nullptr)
    desktop = std::make_unique<DesktopReport>(std::move(notifications), inbox, began);
  return ConvertSelection(*image, *selection, *trace, options.progress, inbox,
                          {notices, context.hints, context.traceFiles}, desktop.get());
}
