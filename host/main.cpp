// SPDX-License-Identifier: MIT
// inbox-import: the command a user runs. It plays the file manager's part
// for the inbox-import add-on: loads the image, hands it the selection,
// lets it convert, and reports how each file fared.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/Done.h"
#include "common/RealPath.h"
#include "host/AddonImage.h"
#include "host/BootFolder.h"
#include "host/ExitStatus.h"
#include "host/HostOptions.h"
#include "host/HostRun.h"
#include "host/TraceOutput.h"
#include "host/desktop/DesktopNotifications.h"
#include "host/desktop/DesktopOutput.h"
#include "host/known/ArrivalCheck.h"
#include "host/known/InboxKnownTexts.h"
#include "host/report/Console.h"
#include "host/report/RunOutput.h"
#include "host/selection/PathClassifier.h"
#include "host/selection/PathSource.h"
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

ProgressLine::Drawing ProgressDrawing(ProgressChoice choice) {
  const bool terminal = ::isatty(STDERR_FILENO);
  switch (choice) {
    case ProgressChoice::kAlways:
      return terminal ? ProgressLine::Drawing::kTerminal : ProgressLine::Drawing::kStream;
    case ProgressChoice::kWhenTerminal:
      return terminal ? ProgressLine::Drawing::kTerminal : ProgressLine::Drawing::kNone;
    case ProgressChoice::kNever:
      break;
  }
  return ProgressLine::Drawing::kNone;
}

// Where the run reports: the desktop's notifications in the desktop mode
// where the session has a server, otherwise standard error. The one place
// the choice is made.
std::unique_ptr<RunOutput> ChooseOutput(const HostOptions& options,
                                        DesktopReport::Clock::time_point began) {
  if (options.desktop) {
    std::string why;  // without a server the report goes to standard error
    // Said when a server stops answering; the desktop draws no progress
    // line on standard error that the words would have to step around.
    auto say = [](const std::string& text) { Console(stderr).Say(text); };
    if (std::unique_ptr<DesktopNotifications> notifications =
            ConnectDesktopNotifications(&why, say))
      return std::make_unique<DesktopOutput>(std::move(notifications), began);
  }
  return std::make_unique<ConsoleOutput>(ProgressDrawing(options.progress));
}

// A list read from standard input takes it: a FILE "-" then finds it read.
bool ListOnStandardInput(const HostOptions& options) {
  return std::find(options.listFiles.begin(), options.listFiles.end(), "-") !=
         options.listFiles.end();
}

// The FILE arguments first, then the lists, in the order given, each
// path read as mail the way the options ask, telling `output` what it
// meets. A --trace FILE is known before the first source is looked at:
// none of them may be it.
Made<std::unique_ptr<Selection>> OpenSelection(const HostOptions& options, RunOutput& output) {
  TraceFiles traceFiles;
  if (options.trace == TraceTarget::kFile)
    TraceOutput::NoteTarget(options.traceFile, options.listFiles, &traceFiles);
  auto selection = std::make_unique<Selection>(
      options.reading,
      std::make_unique<PathClassifier>(std::move(traceFiles), ListOnStandardInput(options)), output,
      output.Tally());
  output.Tally().countsMessages =
      options.reading.mbox ||
      std::find(options.files.begin(), options.files.end(), "-") != options.files.end();
  selection->AddPaths(PathArguments(options.files));
  for (const std::string& list : options.listFiles) {
    Made<std::unique_ptr<PathSource>> listed =
        ListedPaths(list, options.nulSeparated ? '\0' : '\n');
    if (!listed.Ok()) return Done::Not(listed.Why());
    selection->AddPaths(listed.Take());
  }
  return selection;
}

// The inbox folder as the report names it: the folder the messages land
// in, should a part of its path be a symbolic link.
std::string RealInboxFolder() {
  const std::string inbox = InboxFolderIn(BootVolume());
  return RealPath(inbox).value_or(inbox);
}

// What the run does to each new message before its name, when the
// options ask for anything; null when they do not.
Made<std::unique_ptr<ArrivalCheck>> MakeArrivalCheck(const HostOptions& options,
                                                     const std::string& inbox) {
  if (!options.skipKnown && !options.keepFlags) return std::unique_ptr<ArrivalCheck>();
  std::unique_ptr<KnownTexts> known;
  if (options.skipKnown) {
    Made<std::unique_ptr<KnownTexts>> texts = InboxKnownTexts(inbox);
    if (!texts.Ok()) return Done::Not(texts.Why());
    known = texts.Take();
  }
  return std::make_unique<ArrivalCheck>(std::move(known), options.keepFlags);
}

}  // namespace

int main(int argc, char** argv) {
  const auto began = DesktopReport::Clock::now();
  KeepRunningWhenOutputIsRefused();
  HostOptions options;
  if (const Parsed parsed = ParseHostOptions(argc, argv, &options); parsed.ExitNow())
    return parsed.ExitStatus();
  const std::unique_ptr<RunOutput> output = ChooseOutput(options, began);
  const auto Fail = [&output](int status, const std::string& message) {
    output->RunNotMade(message);
    return status;
  };
  Made<std::unique_ptr<Selection>> opened = OpenSelection(options, *output);
  if (!opened.Ok()) return Fail(kRunFailed, opened.Why());
  Selection& selection = *opened.Value();
  if (selection.IsEmpty()) {
    if (!selection.Reading().Ok()) return Fail(kRunFailed, selection.Reading().Why());
    // FILEs or lists that stand for nothing (empty folders with -r, a
    // list with no path) make a run with nothing in it, reported as such;
    // no FILE and no list at all is a wrong command.
    if (options.files.empty() && options.listFiles.empty()) {
      output->Write(HostUsage());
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
  if (Done inbox = PrepareInbox(BootVolume(), *output); !inbox.Ok())
    return Fail(kRunFailed, inbox.Why());
  Made<std::unique_ptr<TraceOutput>> trace = TraceOutput::Open(options.trace, options.traceFile);
  if (!trace.Ok()) return Fail(kRunFailed, trace.Why());
  // The new file the trace is written to is no source either.
  trace.Value()->NoteOwnFile(&selection.GuardedTraceFiles());

  SetSyncDelivery(options.sync);
  const std::string inbox = RealInboxFolder();
  Made<std::unique_ptr<ArrivalCheck>> arrivals = MakeArrivalCheck(options, inbox);
  if (!arrivals.Ok()) return Fail(kRunFailed, arrivals.Why());
  return ConvertSelection(*image.Value(), selection, *trace.Value(), inbox, *output,
                          arrivals.Value().get());
}
