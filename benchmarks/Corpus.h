// SPDX-License-Identifier: MIT
// Mail messages made up for timing the converter: many ordinary ones of
// varied size, one very large one on each way a text can be loaded, and
// many that all want the same inbox file name. The same seed always gives
// the same bytes.
#ifndef BENCHMARKS_CORPUS_H
#define BENCHMARKS_CORPUS_H

#include <cstdint>
#include <string>
#include <vector>

namespace corpus {

// How a large message is meant to be loaded.
enum class Loading {
  kOrdinary,  // holds "From: ", CR LF line ends: taken as it is
  kFiltered,  // holds no "From: " and some 8-bit bytes: cleaned byte by byte
  kCrOnly,    // holds "From: ", carriage returns only: given CR LF line ends
};

const char* LoadingName(Loading loading);

// One realistic message of exactly `size` bytes (at least 1 KiB): CR LF
// headers with a sender, recipients and a date drawn from `seed`, some
// with Cc, Reply-To or In-Reply-To, some multipart with an attachment.
std::string RealisticMessage(uint64_t seed, size_t size);

// One message of exactly `size` bytes that takes the given loading path.
std::string LargeMessage(Loading loading, size_t size);

// A short message from the one sender at the one date that every message
// of the name-loop corpus shares; `index` only varies the text.
std::string SameNameMessage(size_t index);

// The sizes of the first `count` realistic messages: from 1 to 50 KiB,
// small ones more often, as in a real mailbox. Message `i` of every corpus
// made of them is RealisticMessage(i, sizes[i]).
std::vector<size_t> RealisticSizes(size_t count);

// Writes the files into `folder` (which must exist) and returns their
// paths in order (the realistic messages of RealisticSizes). Returns an
// empty list and sets `error` on failure.
std::vector<std::string> WriteRealisticMessages(const std::string& folder, size_t count,
                                                std::string* error);
std::vector<std::string> WriteSameNameMessages(const std::string& folder, size_t count,
                                               std::string* error);
// Writes one large message and returns its path, or "" with `error` set.
std::string WriteLargeMessage(const std::string& folder, Loading loading, size_t size,
                              std::string* error);

// Writes `bytes` as the file `path`. False with `error` set on failure.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace corpus

#endif  // BENCHMARKS_CORPUS_H
