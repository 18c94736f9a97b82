// SPDX-License-Identifier: MIT
// The texts of an inbox read from its message files themselves, for a
// run that has no index of the inbox to ask.
#ifndef HOST_KNOWN_INBOX_TEXTS_H
#define HOST_KNOWN_INBOX_TEXTS_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/Done.h"
#include "host/known/KnownTexts.h"
#include "platform/FileDescriptor.h"

class InboxTexts : public KnownTexts {
 public:
  // Opens the inbox folder at `path`; not made when it cannot be opened.
  static Made<std::unique_ptr<InboxTexts>> Open(const std::string& path);

  // The folder is listed at the first question: the size of every message
  // file in it (names beginning with '.' are the storage's own, and only
  // regular files count, never through a link). A file is read, once,
  // only when a text of its very size is asked about, so a run reads no
  // more of the inbox than its messages could match. A file that cannot
  // be read, or has grown past any message's size, matches nothing.
  bool Has(const TextDigest& text) override;
  void Add(const TextDigest& text) override;

  // How many files were read to answer so far, for the tests.
  int64_t FilesRead() const { return filesRead_; }

 private:
  explicit InboxTexts(FileDescriptor folder) : folder_(std::move(folder)) {}
  void List();
  void ReadFilesOfSize(int64_t bytes);

  FileDescriptor folder_;
  bool listed_ = false;
  // The names of the files not read yet, by their size.
  std::unordered_map<int64_t, std::vector<std::string>> unread_;
  // The hashes of the texts read or added; one size goes with each.
  std::unordered_set<std::string> known_;
  int64_t filesRead_ = 0;
};

#endif  // HOST_KNOWN_INBOX_TEXTS_H
