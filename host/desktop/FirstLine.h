// SPDX-License-Identifier: MIT
// What the first line of a file says of its form.
#ifndef HOST_DESKTOP_FIRST_LINE_H
#define HOST_DESKTOP_FIRST_LINE_H

#include <string>

// True when `path` is a regular file whose first line is an mbox envelope
// line (IsFromEnvelopeLine: it begins with "From "; a message's own header
// would be "From:"). Anything that cannot be read so, a pipe or a device
// included (which is not read, so nothing waits on it), gives false.
bool BeginsWithFromLine(const std::string& path);

#endif  // HOST_DESKTOP_FIRST_LINE_H
