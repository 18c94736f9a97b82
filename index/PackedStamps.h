// SPDX-License-Identifier: MIT
// The stamps of all of a folder's files packed into one string, kept with
// its index: read back in one piece, and looked at in place, without a
// row read or an allocation for each file.
#ifndef INDEX_PACKED_STAMPS_H
#define INDEX_PACKED_STAMPS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "index/MessageIndex.h"

std::string PackStamps(const std::vector<StoredStamp>& stamps);

// One file of a packing: `name` ends with a NUL inside the packing.
struct PackedFile {
  const char* name = nullptr;
  ChangeStamp stamp;
};

// Reads the files of a packing, or of a piece of one, in order.
class PackedStampReader {
 public:
  explicit PackedStampReader(std::string_view packed) : rest_(packed) {}
  // False at the end, or where the packing is damaged (Damaged()).
  bool Next(PackedFile* file);
  bool Damaged() const { return damaged_; }

 private:
  std::string_view rest_;
  bool damaged_ = false;
};

// Parts a packing into pieces of `perPiece` files (the last may hold
// fewer), in order; false when it is damaged.
bool SplitPacked(std::string_view packed, size_t perPiece, std::vector<std::string_view>* pieces);

#endif  // INDEX_PACKED_STAMPS_H
