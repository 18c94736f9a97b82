// SPDX-License-Identifier: MIT
// The run itself: the selection handed to the add-on with the trace and
// the outcome recorder in place, the output following the walk, then the
// report.
#ifndef HOST_HOST_RUN_H
#define HOST_HOST_RUN_H

#include <string>

#include "host/AddonImage.h"
#include "host/TraceOutput.h"
#include "host/report/RunOutput.h"
#include "host/selection/Selection.h"

// Lets the add-on convert the selection into `inboxFolder` (its Linux
// path, for the report), with `trace` in place of standard output, and
// has `output` follow the walk and say the report (with the hints the
// sources gave its tally). A trace whose file was met as a source is kept
// beside it. Returns the exit status: kAllConverted, kSomeNotConverted, or
// kRunFailed when the selection could not be read to its end (said last).
[[nodiscard]] int ConvertSelection(const AddonImage& image, Selection& selection,
                                   TraceOutput& trace, const std::string& inboxFolder,
                                   RunOutput& output);

#endif  // HOST_HOST_RUN_H
