// SPDX-License-Identifier: MIT
#include "host/HostRun.h"

#include "common/DisplayText.h"
#include "host/ExitStatus.h"
#include "host/SelectionWalk.h"
#include "host/report/OutcomeRecorder.h"
#include "platform/Message.h"
#include "platform/RunWatcher.h"
#include "platform/linux/Delivery.h"

namespace {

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
}

// Why the run could not go to its end; "" when it did.
std::string RunError(status_t synced, const Selection& selection) {
  if (synced != B_OK)
    return std::string("cannot flush the inbox to the disk: ") + StatusText(synced);
  if (!selection.Reading().Ok())
    return ShownText(selection.Reading().Why()) + "; the rest of the selection was not converted";
  return "";
}

}  // namespace

int ConvertSelection(const AddonImage& image, Selection& selection, TraceOutput& trace,
                     const std::string& inboxFolder, RunOutput& output) {
  output.BeginWalk(inboxFolder, selection.Total(), trace);
  OutcomeRecorder recorder(inboxFolder);
  SelectionWalk walk(selection, recorder, output, trace);

  trace.Install();
  RunAddon(image, walk, recorder);
  if (selection.TraceMetAsSource()) trace.KeepBesideTarget();
  trace.Finish();
  walk.Finish();  // after the trace's last lines, whose failure is said too

  // With --sync the names of the messages are on the disk too before the
  // run reports them converted.
  const status_t synced = SyncDeliveredFolders();

  RunEnd end;
  end.done = walk.Done();
  end.bytes = walk.Bytes();
  end.traceKept = trace.TakeKeptNotice();
  end.runError = RunError(synced, selection);
  output.Finish(end);
  if (!end.runError.empty()) return kRunFailed;
  return output.Report().AllConverted() ? kAllConverted : kSomeNotConverted;
}
