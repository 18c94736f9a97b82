// SPDX-License-Identifier: MIT
#include "index/MessageContents.h"

#include <dlfcn.h>
#include <errno.h>

#include <cstdio>

#include "index/MimeFunctions.h"

namespace {

constexpr char kMimeModule[] = "libinbox-mime.so";

const MimeFunctions* LoadMime() {
  // Looked for as the caller's own libraries are (its run path), so that
  // the programs and the columns library each find the one beside them.
  void* module = ::dlopen(kMimeModule, RTLD_NOW | RTLD_LOCAL);
  const auto entry = module == nullptr ? nullptr
                                       : reinterpret_cast<const MimeFunctions* (*)()>(
                                             ::dlsym(module, INBOX_MIME_ENTRY));
  if (entry == nullptr) {
    const char* why = ::dlerror();
    std::fprintf(stderr, "%s: cannot load %s: %s\n", program_invocation_short_name, kMimeModule,
                 why != nullptr ? why : "no entry");
    return nullptr;
  }
  return entry();
}

}  // namespace

const MimeFunctions* Mime() {
  static const MimeFunctions* const functions = LoadMime();
  return functions;
}

std::string TextHashOf(std::string_view bytes) {
  const MimeFunctions* mime = Mime();
  return mime == nullptr ? std::string() : mime->textHashOf(bytes);
}

bool ReadMessageContents(int folderFd, const char* name, ContentsRead what,
                         MessageContents* contents) {
  *contents = MessageContents();
  const MimeFunctions* mime = Mime();
  return mime != nullptr && mime->readMessageContents(folderFd, name, what, contents);
}
