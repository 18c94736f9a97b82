// SPDX-License-Identifier: MIT
#include "host/HostRun.h"

#include <unistd.h>

#include "common/DisplayText.h"
#include "host/ExitStatus.h"
#include "host/SelectionWalk.h"
#include "host/report/OutcomeRecorder.h"
#include "host/report/RunReport.h"
#include "platform/Message.h"
#include "platform/RunWatcher.h"
#include "platform/linux/Delivery.h"

namespace {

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

// The add-on's walk over the selection, its items served by `walk`, with
// `recorder` hearing what the storage classes tell.
void RunAddon(const AddonImage& image, SelectionWalk& walk, OutcomeRecorder& recorder) {
  BMessage message(B_REFS_RECEIVED);
  if (message.SetRefSource(
          "refs", [&walk](int32 index, entry_ref* ref) { return walk.Item(index, ref); }) != B_OK)
    return;
  // The folder of the file manager's window: the add-on pays it no heed.
  const entry_ref window(".");
  SetRunWatcher(&recorder);
  image.ProcessRefs()(window, &message, nullptr);
  SetRunWatcher(nullptr);
  walk.Finish();
}

}  // namespace

int ConvertSelection(const AddonImage& image, Selection& selection, TraceOutput& trace,
                     ProgressChoice progressChoice, const std::string& inboxFolder,
                     Console& console, const ReadingContext& reading, DesktopReport* desktop) {
  console.ShowProgress(ProgressDrawing(progressChoice), selection.Total());
  if (desktop != nullptr)
    console.Progress().Follow([desktop](const ProgressState& state) { desktop->Progress(state); });
  console.ShareTerminalWith(trace);
  console.Progress().CountMessagesWhen(&reading.countsMessages);
  RunReport report(inboxFolder);
  OutcomeRecorder recorder(inboxFolder);
  SelectionWalk walk(selection, recorder, report, console, trace);

  trace.Install();
  RunAddon(image, walk, recorder);
  if (reading.traceFiles.metAsSource) trace.KeepBesideTarget();
  trace.Finish();
  walk.Finish();  // a failure of the trace's last lines is said too

  // With --sync the names of the messages are on the disk too before the
  // run reports them converted.
  const status_t synced = SyncDeliveredFolders();

  console.FinishProgress(walk.Done(), walk.Bytes());
  if (reading.countsMessages) report.CountMessages();
  std::string runError;
  if (synced != B_OK)
    runError = std::string("cannot flush the inbox to the disk: ") + StatusText(synced);
  else if (!selection.Reading().Ok())
    runError =
        ShownText(selection.Reading().Why()) + "; the rest of the selection was not converted";
  // Where no notification server takes the report, standard error does.
  if (desktop == nullptr || !desktop->Finish(report, runError)) {
    report.Print(console);
    if (const std::string kept = trace.TakeKeptNotice(); !kept.empty())
      console.Say(ShownText(kept));
    SayHints(reading.hints, console);
  }
  if (!runError.empty()) {
    console.Say(runError);
    return kRunFailed;
  }
  return report.AllConverted() ? kAllConverted : kSomeNotConverted;
}
