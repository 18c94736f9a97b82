// SPDX-License-Identifier: MIT
// inbox-import: the command a user runs. It plays the file manager's part
// for the inbox-import add-on: loads the image, hands it the selection,
// lets it convert, and reports how each file fared.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/DisplayText.h"
#include "common/Done.h"
#include "common/RealPath.h"
#include "host/AddonImage.h"
#include "host/BootFolder.h"
#include "host/ExitStatus.h"
#include "host/HostOptions.h"
#include "host/HostRun.h"
#include "host/TraceOutput.h"
#include "host/desktop/DesktopNotifications.h"
#include "host/desktop/DesktopReport.h"
#include "host/report/Console.h"
#include "host/selection/MailSources.h"
#include "host/selection/PathSource.h"
#include "host/selection/ReadingContext.h"
#include "host/selection/Selection.h"
#include "platform/linux/BootVolume.h"
#include "platform/linux/DefaultBootFolder.h"
#include "platform/linux/Delivery.h"

namespace {

// A reader of the trace that goes away (`| head`), or a file size limit
// reached, must not end the run: the write fails and says why instead.
void KeepRunningWhenOutputIsRefused() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

// The FILE arguments first, then the lists, in the order given, each
// path read as mail the way the options ask, sharing `context`.
Made<std::unique_ptr<Selection>> OpenSelection(const HostOptions& options,
                                               ReadingContext* context) {
  auto selection = std::make_unique<Selection>();
  selection->Add(std::make_unique<MailSources>(PathArguments(options.files), context));
  for (const std::string& list : options.listFiles) {
    Made<std::unique_ptr<PathSource>> listed =
        ListedPaths(list, options.nulSeparated ? '\0' : '\n');
    if (!listed.Ok()) return Done::Not(listed.Why());
    selection->Add(std::make_unique<MailSources>(listed.Take(), context));
  }
  return selection;
}

// The inbox folder as the report names it: the folder the messages land
// in, should a part of its path be a symbolic link.
std::string RealInboxFolder() {
  const std::string inbox = InboxFolderIn(BootVolume());
  return RealPath(inbox).value_or(inbox);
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
  Console console(stderr);
  // The notifications of the desktop mode, where the session has a server.
  std::unique_ptr<DesktopNotifications> notifications;
  // A message names paths as given, shown as a terminal may show them.
  const auto Fail = [&console, &notifications](int status, const std::string& message) {
    console.Say(ShownText(message));
    if (notifications != nullptr)
      notifications->ShowLast({"Nothing imported into the inbox", ShownText(message)}, "",
                              std::chrono::milliseconds(0));
    return status;
  };
  HostOptions options;
  if (const Parsed parsed = ParseHostOptions(argc, argv, &options); parsed.ExitNow())
    return parsed.ExitStatus();
  if (options.desktop) {
    std::string why;  // without a server the report goes to standard error
    notifications = ConnectDesktopNotifications(&why);
  }
  ReadingContext context;
  context.options = options.reading;
  context.remarks = &console;
  context.standardInputTaken = ListOnStandardInput(options);
  context.countsMessages =
      options.reading.mbox ||
      std::find(options.files.begin(), options.files.end(), "-") != options.files.end();
  // Known before the first source is looked at: none of them may be it.
  if (options.trace == TraceTarget::kFile)
    TraceOutput::NoteTarget(options.traceFile, options.listFiles, &context.traceFiles);
  Made<std::unique_ptr<Selection>> opened = OpenSelection(options, &context);
  if (!opened.Ok()) return Fail(kRunFailed, opened.Why());
  Selection& selection = *opened.Value();
  if (selection.IsEmpty()) {
    if (!selection.Reading().Ok()) return Fail(kRunFailed, selection.Reading().Why());
    // FILEs or lists that stand for nothing (empty folders with -r, a
    // list with no path) make a run with nothing in it, reported as such;
    // no FILE and no list at all is a wrong command.
    if (options.files.empty() && options.listFiles.empty()) {
      console.Write(HostUsage());
      return Fail(kUsageError, "no FILE given");
    }
  }

  const std::string boot = options.bootFolder.empty() ? DefaultBootFolder() : options.bootFolder;
  if (boot.empty()) return Fail(kRunFailed, "no boot folder: set HOME or use --boot");
  if (SetBootVolume(boot.c_str()) != B_OK) return Fail(kRunFailed, "bad boot folder " + boot);
  const std::string imagePath =
      options.addonImage.empty() ? DefaultAddonImage() : options.addonImage;
  Made<std::unique_ptr<AddonImage>> image = AddonImage::Load(imagePath);
  if (!image.Ok()) return Fail(kRunFailed, image.Why());
  if (Done inbox = PrepareInbox(BootVolume(), console); !inbox.Ok())
    return Fail(kRunFailed, inbox.Why());
  Made<std::unique_ptr<TraceOutput>> trace = TraceOutput::Open(options.trace, options.traceFile);
  if (!trace.Ok()) return Fail(kRunFailed, trace.Why());
  trace.Value()->NoteOwnFile(&context.traceFiles);

  SetSyncDelivery(options.sync);
  const std::string inbox = RealInboxFolder();
  std::unique_ptr<DesktopReport> desktop;
  if (notifications != nullptr)
    desktop = std::make_unique<DesktopReport>(std::move(notifications), inbox, began);
  return ConvertSelection(*image.Value(), selection, *trace.Value(), options.progress, inbox,
                          console, context, desktop.get());
}
