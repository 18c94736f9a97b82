// SPDX-License-Identifier: MIT
#include "index/PackedStamps.h"

#include <cstdint>

#include "index/RawBytes.h"

namespace {

// Each file: the name's length (4 bytes), the name and a NUL, the device,
// the inode, the change time's seconds (8 bytes each), its nanoseconds
// (4), the size (8), the sidecar stamp's length (4) and the sidecar stamp
// (RawBytes.h).
constexpr size_t kFixedAfterName = 8 + 8 + 8 + 4 + 8 + 4;

// The length of the file packed at the start of `rest`, 0 when damaged.
size_t PackedLength(std::string_view rest) {
  // Too short even for the name's length, which must not be read past the end.
  if (rest.size() < 4) return 0;
  const size_t name = RawAt<uint32_t>(rest.data());
  // The name "ab" gives 4 + 2 + 1 + 40 = 47 bytes, with the sidecar's length in the last four, at
  // 43. A sidecar stamp of 5 bytes makes the file 52 long.
  const size_t fixed = 4 + name + 1 + kFixedAfterName;
  if (rest.size() < fixed || rest[4 + name] != '\0') return 0;
  const size_t sidecar = RawAt<uint32_t>(rest.data() + fixed - 4);
  // Subtracts rather than adds, so that a damaged, huge length cannot wrap; the size test above
  // keeps the difference from going below zero.
  return rest.size() - fixed < sidecar ? 0 : fixed + sidecar;
}

}  // namespace

std::string PackStamps(const std::vector<StoredStamp>& stamps) {
  std::string packed;
  size_t bytes = 0;
  // Adds up the exact size first, so that the string is allocated once for the whole folder.
  for (const StoredStamp& stored : stamps)
    bytes += 4 + stored.name.size() + 1 + kFixedAfterName + stored.stamp.sidecar.size();
  packed.reserve(bytes);
  // The order and widths written here are what PackedLength and Next count on; change all three
  // together.
  for (const StoredStamp& stored : stamps) {
    const ChangeStamp& stamp = stored.stamp;
    AppendRaw<uint32_t>(&packed, static_cast<uint32_t>(stored.name.size()));
    packed.append(stored.name).push_back('\0');
    AppendRaw<uint64_t>(&packed, stamp.device);
    AppendRaw<uint64_t>(&packed, stamp.inode);
    AppendRaw<int64_t>(&packed, stamp.changedSeconds);
    AppendRaw<uint32_t>(&packed, stamp.changedNanoseconds);
    AppendRaw<int64_t>(&packed, stamp.size);
    AppendRaw<uint32_t>(&packed, static_cast<uint32_t>(stamp.sidecar.size()));
    packed.append(stamp.sidecar);
  }
  return packed;
}

bool PackedStampReader::Next(PackedFile* file) {
  if (rest_.empty()) return false;
  const size_t length = PackedLength(rest_);
  // Sets the flag and returns false, which is how a caller tells damage from the end. `rest_` does
  // not move, so further calls fail too.
  if (length == 0) return !(damaged_ = true);
  const char* at = rest_.data();
  const size_t name = RawAt<uint32_t>(at);
  // Points into the packing, and is valid only as long as those bytes are.
  file->name = at + 4;
  at += 4 + name + 1;
  ChangeStamp& stamp = file->stamp;
  stamp.device = RawAt<uint64_t>(at);
  stamp.inode = RawAt<uint64_t>(at + 8);
  stamp.changedSeconds = RawAt<int64_t>(at + 16);
  stamp.changedNanoseconds = RawAt<uint32_t>(at + 24);
  stamp.size = RawAt<int64_t>(at + 28);
  const size_t sidecar = RawAt<uint32_t>(at + 36);
  stamp.sidecar.assign(at + 40, sidecar);
  rest_.remove_prefix(length);
  return true;
}

bool SplitPacked(std::string_view packed, size_t perPiece, std::vector<std::string_view>* pieces) {
  pieces->clear();
  while (!packed.empty()) {
    size_t bytes = 0;
    // With 512 to a piece, 1200 files give pieces of 512, 512 and 176. `perPiece` must be at least
    // 1, or nothing would be consumed and the outer loop would not end.
    for (size_t files = 0; files < perPiece && bytes < packed.size(); ++files) {
      const size_t length = PackedLength(packed.substr(bytes));
      // Pieces found before the damage stay in `pieces`.
      if (length == 0) return false;
      bytes += length;
    }
    pieces->push_back(packed.substr(0, bytes));
    packed.remove_prefix(bytes);
  }
  return true;
}
