// SPDX-License-Identifier: MIT
#include "host/known/InboxKnownTexts.h"

#include <sys/stat.h>

#include "host/known/InboxTexts.h"
#include "host/known/IndexedTexts.h"
#include "index/IndexLocation.h"
#include "index/KnownMessages.h"

namespace {

// The index inbox-list keeps of the folder, brought up to date; null when
// it has none. With no index yet, none is made here: the files read as
// the questions need cost less than an index of every one.
std::unique_ptr<KnownMessages> IndexOf(const std::string& inboxFolder) {
  const std::string indexFolder = DefaultIndexFolder();
  if (indexFolder.empty()) return nullptr;
  struct stat st;
  if (::lstat(IndexFileOf(indexFolder, inboxFolder).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return nullptr;
  std::string remark;
  std::string error;
  return KnownMessages::Open(inboxFolder, indexFolder, &remark, &error);
}

}  // namespace

Made<std::unique_ptr<KnownTexts>> InboxKnownTexts(const std::string& inboxFolder) {
  Made<std::unique_ptr<InboxTexts>> files = InboxTexts::Open(inboxFolder);
  if (!files.Ok()) return Done::Not(files.Why());
  if (std::unique_ptr<KnownMessages> index = IndexOf(inboxFolder))
    return std::unique_ptr<KnownTexts>(
        std::make_unique<IndexedTexts>(std::move(index), files.Take()));
  return std::unique_ptr<KnownTexts>(files.Take());
}
