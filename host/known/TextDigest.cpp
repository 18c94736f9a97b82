// SPDX-License-Identifier: MIT
#include "host/known/TextDigest.h"

#include <errno.h>
#include <glib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Hashes an open file or a string with GLib's SHA-256 and pairs the hash with the byte count. Both
// ways end in Finish, so equal contents give equal digests.
struct ChecksumFree {
  void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};
using Checksum = std::unique_ptr<GChecksum, ChecksumFree>;

constexpr size_t kChunk = 1 << 16;

// Asking for the string closes the checksum to further updates; the string stays the checksum's
// own, so the digest keeps a copy.
TextDigest Finish(GChecksum* checksum, int64_t bytes) {
  // GLib gives the digest as lowercase hexadecimal already.
  return TextDigest{bytes, g_checksum_get_string(checksum)};
}

}  // namespace

Made<TextDigest> DigestOfFile(int fd, int64_t limit) {
  Checksum checksum(g_checksum_new(G_CHECKSUM_SHA256));
  std::vector<unsigned char> chunk(kChunk);
  int64_t bytes = 0;
  for (;;) {
    // `bytes` is also the next offset, so a short read goes on where it stopped.
    const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Done::Not(std::string("could not be read: ") + std::strerror(errno));
    if (got == 0) break;
    bytes += got;
    // Counted as read, so a file that grows meanwhile is stopped too; exactly `limit` bytes still
    // pass.
    if (bytes > limit) return Done::Not("too large");
    g_checksum_update(checksum.get(), chunk.data(), got);
  }
  return Finish(checksum.get(), bytes);
}

TextDigest DigestOfText(const std::string& text) {
  Checksum checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(text.data()),
                    static_cast<gssize>(text.size()));
  return Finish(checksum.get(), static_cast<int64_t>(text.size()));
}
