// SPDX-License-Identifier: MIT
#include "host/HostRun.h"

#include "common/DisplayText.h"
#include "host/ExitStatus.h"
#include "host/SelectionWalk.h"
#include "host/report/OutcomeRecorder.h"
#include "host/selection/SlowSource.h"
#include "platform/Message.h"
#include "platform/RunWatcher.h"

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
  // A slow source lets the messages waiting before it be told first.
  SetSourceWaiting(&walk);
  image.ProcessRefs()(window, &message, nullptr);
  // The add-on is done: the messages still waiting are flushed and named
  // while the recorder hears how that went.
  walk.Finish();
  SetSourceWaiting(nullptr);
  SetRunWatcher(nullptr);
}

// Why the run could not go to its end; "" when it did.
std::string RunError(const Selection& selection) {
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
  walk.SayTraceFailure();  // after the trace's last lines, whose failure is said too

  RunEnd end;
  end.done = walk.Done();
  end.bytes = walk.Bytes();
  end.traceKept = trace.TakeKeptNotice();
  end.runError = RunError(selection);
  output.Finish(end);
  if (!end.runError.empty()) return kRunFailed;
  return output.Report().AllConverted() ? kAllConverted : kSomeNotConverted;
}
