// Keeps a half-made inbox message from posing as a whole one: unless the
// conversion says it is complete, the file and its attributes are removed
// when this goes out of scope, an exception's way out included.
#ifndef ADDON_UNFINISHED_INBOX_FILE_H
#define ADDON_UNFINISHED_INBOX_FILE_H

#include "Entry.h"
#include "RunWatcher.h"

class UnfinishedInboxFile {
 public:
  explicit UnfinishedInboxFile(BEntry& entry) : entry_(entry) {}
  UnfinishedInboxFile(const UnfinishedInboxFile&) = delete;
  UnfinishedInboxFile& operator=(const UnfinishedInboxFile&) = delete;
  ~UnfinishedInboxFile() {
    if (!complete_) entry_.Remove();
  }

  // The message is whole under its name: it stays, and the run's driver
  // hears that it was delivered.
  void Complete() {
    complete_ = true;
    if (RunWatcher* watcher = CurrentRunWatcher()) watcher->FilePublished(entry_.Path());
  }

 private:
  BEntry& entry_;
  bool complete_ = false;
};

#endif  // ADDON_UNFINISHED_INBOX_FILE_H
