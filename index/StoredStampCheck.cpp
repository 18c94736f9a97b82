// SPDX-License-Identifier: MIT
#include "index/StoredStampCheck.h"

#include <memory>
#include <vector>

#include "index/FolderScan.h"
#include "index/PackedStamps.h"

namespace {

// Files checked in one piece of work; below kFilesForThreads one thread
// stamps them faster than several.
constexpr size_t kFilesPerPiece = 512;
constexpr size_t kFilesForThreads = 2048;

}  // namespace

StoredStampCheck::StoredStampCheck(int folderFd, std::string_view packed)
    : folderFd_(folderFd),
      sidecarRoot_(SidecarRootOf(folderFd)),
      workers_([this](std::string_view& piece) { Check(piece); }, kFilesForThreads) {
  std::vector<std::string_view> pieces;
  if (!SplitPacked(packed, kFilesPerPiece, &pieces)) differs_ = true;
  for (const std::string_view piece : pieces)
    workers_.Add(std::make_unique<std::string_view>(piece), kFilesPerPiece);
}

bool StoredStampCheck::Finish() {
  workers_.Finish();
  return !differs_.load();
}

void StoredStampCheck::Check(std::string_view piece) {
  PackedStampReader reader(piece);
  PackedFile file;
  ChangeStamp now;
  while (!differs_.load(std::memory_order_relaxed) && reader.Next(&file)) {
    // One difference sends the listing the long way: the rest need no look.
    if (!StampKnownEntry(folderFd_, sidecarRoot_.Get(), file.name, !file.stamp.sidecar.empty(),
                         &now) ||
        now != file.stamp)
      differs_.store(true, std::memory_order_relaxed);
  }
  if (reader.Damaged()) differs_.store(true);
}
