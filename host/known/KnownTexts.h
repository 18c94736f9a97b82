// SPDX-License-Identifier: MIT
// The texts already in the inbox, by their digest: what --skip-known and
// the desktop mode ask before a new message gets its name.
#ifndef HOST_KNOWN_KNOWN_TEXTS_H
#define HOST_KNOWN_KNOWN_TEXTS_H

#include <cstdint>
#include <string>

// A message file's whole contents in short: its length, and the lowercase
// hexadecimal SHA-256 of its bytes. The hash alone names the text; the
// length lets a reader of the inbox hash only the files that could match.
struct TextDigest {
  int64_t bytes = 0;
  std::string sha256;
  bool operator==(const TextDigest& other) const {
    return bytes == other.bytes && sha256 == other.sha256;
  }
};

class KnownTexts {
 public:
  virtual ~KnownTexts() = default;
  // Whether a message file of the inbox holds exactly this text: one there
  // before the run, or one Add()ed since.
  virtual bool Has(const TextDigest& text) = 0;
  // A message file with this text was given its name in the inbox.
  virtual void Add(const TextDigest& text) = 0;
};

#endif  // HOST_KNOWN_KNOWN_TEXTS_H
