// SPDX-License-Identifier: MIT
// The module that holds every use of GMime and GLib (MimeFunctions.h).

#include <fcntl.h>
#include <glib.h>
#include <gmime/gmime.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "index/HtmlText.h"
#include "index/MessageContents.h"
#include "index/MimeFunctions.h"
#include "index/WordTokens.h"
#include "platform/FileDescriptor.h"

namespace {

// Reads a message file into a SHA-256 hash, the ids of its thread and its searchable stems, and
// decodes encoded words; callers reach all this through the table that inbox_mime_functions
// returns. ReadContents hashes the whole file in one pass while keeping only as many leading bytes
// as the request needs. Parse hands those bytes to GMime for the headers and, when everything is
// wanted, lets AddPart collect the text of the parts.
constexpr size_t kChunk = 1 << 16;
// Enough for any header block a thread is read from.
constexpr size_t kMostHeaderBytes = 256 << 10;

// The static's initialiser runs once even when several threads arrive together, and the others
// wait for it, so no caller gets to GMime before g_mime_init has returned.
void InitialiseGMime() {
  static const bool initialised = [] {
    g_mime_init();
    return true;
  }();
  (void)initialised;
}

template <typename T>
struct GObjectDeleter {
  // Gives up one reference; the object lives on while GMime holds others to it.
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct ChecksumDeleter {
  void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};

// Reads the whole file into the checksum, keeping its first `keep` bytes.
bool ReadAll(int fd, size_t keep, GChecksum* checksum, std::string* kept) {
  // On the stack, not made and cleared anew for each file read.
  char chunk[kChunk];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof(chunk));
    // A signal that interrupts the read is no failure: the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(chunk), got);
    // The hash takes every chunk, the copy only up to `keep`. With 256 KiB to keep and full 64 KiB
    // chunks, the fourth chunk fills it and later ones are only hashed. The test also keeps the
    // subtraction from wrapping below zero.
    if (kept->size() < keep)
      kept->append(chunk, std::min(static_cast<size_t>(got), keep - kept->size()));
  }
}

std::string HeaderOf(GMimeObject* object, const char* name) {
  const char* value = g_mime_object_get_header(object, name);
  return value == nullptr ? std::string() : std::string(value);
}

void AppendWords(std::string* out, std::string_view text) {
  if (text.empty()) return;
  // The line break keeps the last word of one part from running into the first word of the next.
  if (!out->empty()) out->push_back('\n');
  out->append(text.data(), text.size());
}

// Each part as a reader sees it: text parts as their text, attachments by
// their names.
void AddPart(GMimeObject* /*parent*/, GMimeObject* part, gpointer data) {
  auto* out = static_cast<std::string*>(data);
  // The walk also visits containers such as multiparts, which have no text or file name of their
  // own.
  if (!GMIME_IS_PART(part)) return;
  const char* filename = g_mime_part_get_filename(GMIME_PART(part));
  // Done before the text test, so that a text part with a file name adds both its name and its
  // text.
  if (filename != nullptr) AppendWords(out, filename);
  if (!GMIME_IS_TEXT_PART(part) || g_mime_part_is_attachment(GMIME_PART(part))) return;
  // GMime returns a newly allocated string, which has to be released with g_free.
  std::unique_ptr<char, decltype(&g_free)> text(g_mime_text_part_get_text(GMIME_TEXT_PART(part)),
                                                &g_free);
  if (text == nullptr) return;
  GMimeContentType* type = g_mime_object_get_content_type(part);
  if (type != nullptr && g_mime_content_type_is_type(type, "text", "html"))
    AppendWords(out, TextOfHtml(text.get()));
  else
    AppendWords(out, text.get());
}

void Parse(const std::string& bytes, ContentsRead what, MessageContents* contents) {
  InitialiseGMime();
  GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  // Bytes that make no message leave the thread fields and the search text empty; the hash set
  // before the call stays.
  if (message == nullptr) return;
  GMimeObject* object = GMIME_OBJECT(message.get());
  const std::string replyTo = MessageIdsIn(HeaderOf(object, "In-Reply-To"));
  // Keeps the first id alone: "id1 id2" gives "id1". Without a space find returns npos, and substr
  // then takes the whole string.
  contents->inReplyTo = replyTo.substr(0, replyTo.find(' '));
  contents->references = MessageIdsIn(HeaderOf(object, "References"));
  if (what != ContentsRead::kEverything) return;
  // Stemmed here, on the thread that reads the file, rather than by the
  // index while it is written, on one thread for all.
  std::string text;
  g_mime_message_foreach(message.get(), AddPart, &text);
  contents->searchText = StemsOf(text);
}

std::string TextHash(std::string_view bytes) {
  std::unique_ptr<GChecksum, ChecksumDeleter> checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  // The string belongs to the checksum, and is copied into the result before the checksum is
  // freed.
  return g_checksum_get_string(checksum.get());
}

bool ReadContents(int folderFd, const char* name, ContentsRead what, MessageContents* contents) {
  *contents = MessageContents();
  // O_NOFOLLOW refuses a symbolic link as the last part of the name, and O_NONBLOCK keeps the open
  // from waiting on a FIFO without a writer. The fstat below then lets only regular files through.
  const FileDescriptor fd(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::unique_ptr<GChecksum, ChecksumDeleter> checksum(g_checksum_new(G_CHECKSUM_SHA256));
  std::string bytes;
  const size_t keep = what == ContentsRead::kEverything ? kMostParsedBytes
                      : what == ContentsRead::kHashOnly ? 0
                                                        : kMostHeaderBytes;
  // The hash is set only after a full read, so on failure `contents` is still empty.
  if (!ReadAll(fd.Get(), keep, checksum.get(), &bytes)) return false;
  contents->textHash = g_checksum_get_string(checksum.get());
  if (what == ContentsRead::kHashOnly) return true;
  if (what == ContentsRead::kHashAndThread) {
    // Only the header block: the body is not needed for the references.
    const size_t end =
        bytes.find("\n\n") != std::string::npos ? bytes.find("\n\n") : bytes.find("\r\n\r\n");
    // The one byte more keeps the line end of the last header: "A: b\n\nbody" is found at 4 and
    // cut to the five bytes "A: b\n".
    if (end != std::string::npos) bytes.resize(end + 1);
  }
  Parse(bytes, what, contents);
  return true;
}

std::string DecodeEncodedWords(const std::string& run) {
  InitialiseGMime();
  std::unique_ptr<char, decltype(&g_free)> decoded(
      g_mime_utils_header_decode_text(nullptr, run.c_str()), &g_free);
  return decoded == nullptr ? std::string() : std::string(decoded.get());
}

}  // namespace

// C linkage and default visibility keep the symbol findable under the plain name in
// INBOX_MIME_ENTRY.
extern "C" __attribute__((visibility("default"))) const MimeFunctions* inbox_mime_functions() {
  // Filled by position, so the order must follow the members of MimeFunctions.
  static const MimeFunctions functions = {ReadContents, TextHash, DecodeEncodedWords};
  return &functions;
}
