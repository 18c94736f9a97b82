// SPDX-License-Identifier: MIT
#include "host/known/InboxKnownTexts.h"

#include "host/known/InboxTexts.h"

Made<std::unique_ptr<KnownTexts>> InboxKnownTexts(const std::string& inboxFolder) {
  // The index inbox-list keeps of a folder plugs in here: when it is there
  // and current for `inboxFolder`, a KnownTexts over its text hashes
  // (lowercase hexadecimal SHA-256 of each file's whole contents, as
  // TextDigest makes them) answers without reading the files. Until then,
  // and whenever it is missing or stale, the files are read.
  Made<std::unique_ptr<InboxTexts>> files = InboxTexts::Open(inboxFolder);
  if (!files.Ok()) return Done::Not(files.Why());
  return std::unique_ptr<KnownTexts>(files.Take());
}
