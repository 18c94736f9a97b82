// What the add-on reads of the source of an item, shown to the item source
// that made the item: the host learns what it needs of a file's contents
// without reading the file a second time.
#ifndef HOST_SOURCE_READS_H
#define HOST_SOURCE_READS_H

#include <cstddef>

class SourceReads {
 public:
  virtual ~SourceReads() = default;
  // The next `size` bytes the add-on read of the source, in the order the
  // file holds them; valid during the call only.
  virtual void Read(const char* bytes, size_t size) = 0;
};

#endif  // HOST_SOURCE_READS_H
