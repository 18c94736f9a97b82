// SPDX-License-Identifier: MIT
#include "index/MessageContents.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "index/MimeFunctions.h"

namespace {

constexpr char kMimeModule[] = INBOX_MIME_MODULE;

constexpr char kPlatformLibrary[] = INBOX_PLATFORM_LIBRARY;

// Where the module may lie, in the order tried: beside the platform
// library where it is loaded (the programs, the columns library), then in
// the folders the program looks for its libraries in (a program built with
// the platform inside it, as the tests are). dlopen itself is not left to
// search: it would search as its caller does, and a sanitizer's runtime
// stands in between.
std::vector<std::string> PlacesOfModule() {
  std::vector<std::string> places;
  if (void* platform = ::dlopen(kPlatformLibrary, RTLD_LAZY | RTLD_NOLOAD)) {
    char origin[PATH_MAX] = "";
    if (::dlinfo(platform, RTLD_DI_ORIGIN, origin) == 0) places.push_back(origin);
    ::dlclose(platform);
  }
  void* program = ::dlopen(nullptr, RTLD_LAZY);
  Dl_serinfo size{};
  if (program != nullptr && ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0) {
    std::unique_ptr<char[]> buffer(new char[size.dls_size]);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.get());
    *info = size;
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, info) == 0 &&
        ::dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
      for (unsigned i = 0; i < info->dls_cnt; ++i) places.push_back(info->dls_serpath[i].dls_name);
    }
  }
  return places;
}

const MimeFunctions* LoadMime() {
  std::string tried;
  for (const std::string& place : PlacesOfModule()) {
    const std::string path = place + "/" + kMimeModule;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = ::dlerror();
      if (tried.empty() && why != nullptr) tried = why;
      continue;
    }
    const auto entry =
        reinterpret_cast<const MimeFunctions* (*)()>(::dlsym(module, INBOX_MIME_ENTRY));
    if (entry != nullptr) return entry();
    tried = path + ": no entry " INBOX_MIME_ENTRY;
  }
  std::fprintf(stderr, "%s: cannot load %s: %s\n", program_invocation_short_name, kMimeModule,
               tried.empty() ? "not found" : tried.c_str());
  return nullptr;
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
