// SPDX-License-Identifier: MIT
// The run itself: the selection handed to the add-on with the trace, the
// progress line and the outcome recorder in place, then the report.
#ifndef HOST_HOST_RUN_H
#define HOST_HOST_RUN_H

#include <string>

#include "host/AddonImage.h"
#include "host/HostOptions.h"
#include "host/TraceOutput.h"
#include "host/desktop/DesktopReport.h"
#include "host/report/Console.h"
#include "host/report/Hints.h"
#include "host/selection/ReadingContext.h"
#include "host/selection/Selection.h"

// Lets the add-on convert the selection into `inboxFolder` (its Linux
// path, for the report) and says the report on `console`, then the hints
// the sources gave in `reading` as their items were made, once each; a
// trace whose file was met as a source is kept beside it. With `desktop`,
// the progress and the report go to its notifications instead, and no
// hints. Returns the exit status: kAllConverted, kSomeNotConverted, or
// kRunFailed when the selection could not be read to its end (said last).
[[nodiscard]] int ConvertSelection(const AddonImage& image, Selection& selection,
                                   TraceOutput& trace, ProgressChoice progress,
                                   const std::string& inboxFolder, Console& console,
                                   const ReadingContext& reading, DesktopReport* desktop = nullptr);

#endif  // HOST_HOST_RUN_H
