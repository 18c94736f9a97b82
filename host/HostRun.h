// The run itself: the selection handed to the add-on with the trace, the
// progress line and the outcome recorder in place, then the report.
#ifndef HOST_HOST_RUN_H
#define HOST_HOST_RUN_H

#include <string>

#include "AddonImage.h"
#include "DesktopReport.h"
#include "Hints.h"
#include "HostOptions.h"
#include "Selection.h"
#include "SourceNotices.h"
#include "TraceOutput.h"

// What the host read of the sources itself tells, besides the items.
struct SourceTelling {
  StandardErrorNotices& notices;  // remarks, said as they come
  const HintCounts& hints;        // counted as the items are made
  const TraceFiles& traceFiles;   // whether the trace's file was met as a source
};

// Lets the add-on convert the selection into `inboxFolder` (its Linux
// path, for the report) and writes the report on standard error, then
// the hints, once each; with `desktop`, the progress and the report go to
// its notifications instead, and no hints. Returns the exit status:
// kAllConverted, kSomeNotConverted, or kRunFailed when the selection could
// not be read to its end (said last).
[[nodiscard]] int ConvertSelection(const AddonImage& image, Selection& selection,
                                   TraceOutput& trace, ProgressChoice progress,
                                   const std::string& inboxFolder, const SourceTelling& telling,
                                   DesktopReport* desktop = nullptr);

#endif  // HOST_HOST_RUN_H
