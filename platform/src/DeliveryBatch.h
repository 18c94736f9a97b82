// SPDX-License-Identifier: MIT
// The batch of whole files waiting to be flushed and named under sync
// delivery (Delivery.h): filled by BFile::Publish, asked by BEntry::Exists,
// emptied by CommitDeliveries.
#ifndef PLATFORM_DELIVERY_BATCH_H
#define PLATFORM_DELIVERY_BATCH_H

#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/SupportDefs.h"

class DeliveryBatch {
 public:
  // Takes the whole file, made without a name in the folder open as
  // `folderFd`, to be given the entry name `name` at the next commit, and
  // sets that name aside. `bytes` is the size of its contents; `nameTaken`
  // (may be empty) chooses another name should another program take this
  // one first. On success stores the file's ticket in `*ticket`.
  [[nodiscard]] static status_t Add(std::unique_ptr<BFile> file, int folderFd, std::string name,
                                    int64 bytes, BFile::NameTaken nameTaken, uint64* ticket);
  // Whether the entry name `name` in the folder open as `folderFd` is set
  // aside for a file of the batch.
  static bool IsSetAside(int folderFd, const char* name);

  // The steps of a commit on one file, which reach into the file.

  // Appends the descriptors to flush before the file gets its name: the
  // file, and the attributes kept beside it with their folders. B_OK, or
  // why they cannot all be had.
  [[nodiscard]] static status_t CollectFlushes(BFile& file, std::vector<int>* fds);
  // Puts the attributes kept beside the file in the place of `name`
  // (SidecarStore::Claim).
  [[nodiscard]] static status_t ClaimName(BFile& file, const std::string& name);
  // Links the file under `name`; B_FILE_EXISTS when the name is taken.
  [[nodiscard]] static status_t TakeName(BFile& file, const std::string& name);
  // Takes the name given by TakeName away again.
  [[nodiscard]] static status_t GiveBackName(BFile& file, const std::string& name);
  // The file keeps its name: its attributes beside it are its own now.
  static void Named(BFile& file);
  static int FolderFd(BFile& file);
  static std::string PathOf(BFile& file, const std::string& name);
};

#endif  // PLATFORM_DELIVERY_BATCH_H
