// SPDX-License-Identifier: MIT
// The realistic messages as Linux mail keeps them: one mbox file with line
// feeds only, and the same messages as separate CR LF files, as a reader
// of that mbox hands them on one by one.
#ifndef BENCHMARKS_MBOX_H
#define BENCHMARKS_MBOX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corpus {

// Realistic message `index` of the given size, ended by a line end (CR LF)
// when it does not end in one already: so it comes back out of an mbox
// byte for byte as it went in.
std::string WholeLineMessage(size_t index, size_t size);

// One message of an mbox: the "From sender date" line, the text with line
// feeds for its CR LF, each line that begins with "From " after any number
// of '>' given one '>' more (mboxrd quoting), and the empty line after it.
// `crlfText` must end in CR LF.
std::string MboxEntry(const std::string& crlfText, uint64_t seed);

// Writes the first `count` realistic messages (WholeLineMessage) into the
// file `path` as one mbox. False with `error` set on failure.
bool WriteMbox(const std::string& path, size_t count, std::string* error);

// Writes the same messages as separate CR LF files into `folder` (which
// must exist) and returns their paths in order; an empty list with `error`
// set on failure.
std::vector<std::string> WriteMboxMessages(const std::string& folder, size_t count,
                                           std::string* error);

}  // namespace corpus

#endif  // BENCHMARKS_MBOX_H
