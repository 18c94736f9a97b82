// SPDX-License-Identifier: MIT
// BFile: a regular file opened for reading or writing.
#ifndef PLATFORM_FILE_H
#define PLATFORM_FILE_H

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/Node.h"
#include "platform/StorageDefs.h"

class BEntry;
class BString;
class DeliveryBatch;
class UnnamedFile;
struct entry_ref;

class BFile : public BNode {
 public:
  BFile();
  BFile(const BEntry* entry, uint32 openMode);
  BFile(const entry_ref* ref, uint32 openMode);
  // A file made with B_CREATE_UNNAMED and never published goes, with
  // every attribute stored for it.
  ~BFile() override;

  // Opens the entry's file with the mode of StorageDefs.h. A file opened
  // only for reading may be reached through a symbolic link; a file
  // opened for writing never is. Anything that is not a regular file (a
  // folder, a pipe, a device, a socket) is refused without being opened,
  // so the call never blocks. On failure InitCheck() reports the error.
  // A file that B_CREATE_FILE creates starts with no attributes, even when
  // a file of the same name once had some.
  status_t SetTo(const BEntry* entry, uint32 openMode);
  status_t SetTo(const entry_ref* ref, uint32 openMode);

  // Chooses the name of a file waiting to be named (below) when another
  // program took the name given to Publish before the file could get it:
  // puts the next name to try into `*name`, with the file's attributes
  // brought in line with it through `file`, and returns true; false gives
  // the file up.
  using NameTaken = std::function<bool(BFile& file, BString* name)>;

  // Gives a file made with B_CREATE_UNNAMED the entry name `name` in its
  // folder, with its contents and every attribute in place, as one step:
  // before, no entry shows any of it. B_OK once the file has the name (the
  // run's watcher hears of it); B_FILE_EXISTS when the name is taken, or
  // the place of its attributes is, with nothing changed, so that another
  // name can be tried; another error when the file cannot be named.
  //
  // With SyncDelivery() (Delivery.h) the file gets its name only once it
  // is on the device, with the batch it joins: B_OK then means that the
  // name is set aside for it (the entry Exists()), the file handed to the
  // batch and this object left empty; the watcher hears of it as waiting,
  // and of its name at the commit. `nameTaken` serves that wait.
  status_t Publish(const char* name, NameTaken nameTaken = nullptr);

  // The size of the file in bytes; not B_OK when the file is not open.
  // The first call after SetTo answers with the size that SetTo saw on the
  // descriptor it opened, as nothing was done through the file since;
  // later calls, and any after a write, ask the file system.
  status_t GetSize(off_t* size);
  using BNode::GetSize;

  bool IsReadable() const;
  bool IsWritable() const;

  // Reads until `size` bytes are read or the file ends. Returns the count
  // read, or a negative status.
  ssize_t Read(void* buffer, size_t size);
  // Writes all `size` bytes unless the file system refuses. Returns the
  // count written, or a negative status when nothing could be written.
  ssize_t Write(const void* buffer, size_t size);

 private:
  [[nodiscard]] status_t CreateUnnamed(const BEntry& entry, int access, FileDescriptor* fd);
  friend class DeliveryBatch;

  [[nodiscard]] status_t PublishNow(const char* name);
  [[nodiscard]] status_t PublishLater(const char* name, NameTaken nameTaken);
  // Takes over everything `other` holds, leaving it empty.
  void TakeOver(BFile& other);

  uint32 openMode_ = 0;
  int64 bytesWritten_ = 0;
  std::optional<off_t> sizeWhenOpened_;
  std::unique_ptr<UnnamedFile> unnamed_;
};

#endif  // PLATFORM_FILE_H
