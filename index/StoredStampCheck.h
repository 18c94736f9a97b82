// SPDX-License-Identifier: MIT
// The quick check of an index against its folder when the folder holds
// the entries it held when the index last agreed with a walk of it
// (StampFolder): each file of the packed snapshot kept then is stamped by
// its name, on a few threads, instead of the folder being listed anew.
#ifndef INDEX_STORED_STAMP_CHECK_H
#define INDEX_STORED_STAMP_CHECK_H

#include <atomic>
#include <string_view>

#include "index/BlockWorkers.h"
#include "platform/FileDescriptor.h"

class StoredStampCheck {
 public:
  // Starts checking the files of `packed` (PackedStamps.h), which must
  // stay as it is until Finish.
  StoredStampCheck(int folderFd, std::string_view packed);
  StoredStampCheck(const StoredStampCheck&) = delete;
  StoredStampCheck& operator=(const StoredStampCheck&) = delete;

  // Waits for the checks, doing some on this thread; true when every file
  // is still as its stamp says (and the packing could be read).
  bool Finish();

 private:
  void Check(std::string_view piece);

  const int folderFd_;
  const FileDescriptor sidecarRoot_;
  std::atomic<bool> differs_{false};
  BlockWorkers<std::string_view> workers_;
};

#endif  // INDEX_STORED_STAMP_CHECK_H
