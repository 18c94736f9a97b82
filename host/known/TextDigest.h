// SPDX-License-Identifier: MIT
// The digest of a file's contents, as KnownTexts compares them.
#ifndef HOST_KNOWN_TEXT_DIGEST_H
#define HOST_KNOWN_TEXT_DIGEST_H

#include <cstdint>

#include "common/Done.h"
#include "host/known/KnownTexts.h"

// The most a message file can hold: the add-on's lengths are 32-bit.
inline constexpr int64_t kLargestMessageText = INT32_MAX;

// Reads the open regular file `fd` from its start to its end with pread
// (its offset is left as it is) and gives its digest. Not made when it
// cannot be read, or holds more than `limit` bytes.
Made<TextDigest> DigestOfFile(int fd, int64_t limit = kLargestMessageText);

// The digest of `text` itself.
TextDigest DigestOfText(const std::string& text);

#endif  // HOST_KNOWN_TEXT_DIGEST_H
