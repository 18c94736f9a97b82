// SPDX-License-Identifier: MIT
// What the index keeps of a message's text, besides its attributes: a
// hash of the whole file, the ids of the messages it answers (from its
// header block), and the words of its text for the full-text index.
#ifndef INDEX_MESSAGE_CONTENTS_H
#define INDEX_MESSAGE_CONTENTS_H

#include <string>
#include <string_view>

struct MessageContents {
  std::string textHash;    // TextHashOf the whole file; "" when it could not be read
  std::string inReplyTo;   // the first id of In-Reply-To, without angle brackets
  std::string references;  // the ids of References, parted by spaces
  // The text a reader sees, for the full-text index: each text part decoded
  // from its transfer encoding and charset to UTF-8, HTML as its text, and
  // the file names of the attachments; as its stems (StemsOf), which is how
  // the index takes it.
  std::string searchText;
};

// The hash by which a message's text is known: the lowercase hexadecimal
// SHA-256 of the inbox file's whole contents (GLib's GChecksum), 64 digits.
// inbox-import asks the index for it to know a message already there.
std::string TextHashOf(std::string_view bytes);

enum class ContentsRead { kHashOnly, kHashAndThread, kEverything };

// Reads the regular file `name` in the open folder `folderFd` (never
// following a link, never waiting on a pipe) and fills `contents`: the
// hash of all of it and, but with kHashOnly, from its first
// kMostParsedBytes the header block's references and, with kEverything,
// the searchable text. False, with
// `contents` empty, when it cannot be opened or read.
bool ReadMessageContents(int folderFd, const char* name, ContentsRead what,
                         MessageContents* contents);

// A message's text past this many bytes is hashed but not searched: a mail
// of more is an attachment that its names stand for.
constexpr size_t kMostParsedBytes = 16 << 20;

// The ids in a References or In-Reply-To value, without angle brackets,
// parted by spaces.
std::string MessageIdsIn(std::string_view value);

#endif  // INDEX_MESSAGE_CONTENTS_H
