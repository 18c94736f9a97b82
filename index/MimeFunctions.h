// SPDX-License-Identifier: MIT
// What the index and the listing need of GMime and GLib, gathered in a
// module of their own (libinbox-mime.so) that is loaded only when a
// message's text is read or an encoded word decoded: linking GMime, with
// the dozen libraries it brings, into every program would add more than a
// millisecond to the start of each run, most of which never use it.
#ifndef INDEX_MIME_FUNCTIONS_H
#define INDEX_MIME_FUNCTIONS_H

#include <string>
#include <string_view>

#include "index/MessageContents.h"

struct MimeFunctions {
  bool (*readMessageContents)(int folderFd, const char* name, ContentsRead what,
                              MessageContents* contents);
  std::string (*textHashOf)(std::string_view bytes);
  // GMime's decoding of a run of well-formed encoded words; "" when it
  // gives nothing.
  std::string (*decodeEncodedWords)(const std::string& run);
};

// The module's one entry, looked up by this name.
#define INBOX_MIME_ENTRY "inbox_mime_functions"
extern "C" const MimeFunctions* inbox_mime_functions();

// The functions, the module loaded on the first call from beside the
// platform library; null, with one line on standard error, when it cannot
// be loaded.
const MimeFunctions* Mime();

#endif  // INDEX_MIME_FUNCTIONS_H
