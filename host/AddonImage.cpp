// SPDX-License-Identifier: MIT
#include "host/AddonImage.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/ElfImageCheck.h"

// Turns a shared object into an owned, callable image, and finds the one installed with the host.
// Load checks the file before dlopen, which already runs the image's initialisers, and closes the
// handle itself if the entry is missing. After that the AddonImage owns the handle, so the
// function from ProcessRefs must not be called once the object is destroyed.
Made<std::unique_ptr<AddonImage>> AddonImage::Load(const std::string& path) {
  if (Done image = CheckAddonImageFile(path); !image.Ok()) return image;
  // dlopen searches the library path for a bare name; an image given on
  // the command line is a file, wherever it lies.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return Done::Not("cannot load the add-on image " + path + ": " +
                     (reason != nullptr ? reason : "unknown error"));
  }
  const auto processRefs = reinterpret_cast<ProcessRefsFunction>(dlsym(handle, "process_refs"));
  if (processRefs == nullptr) {
    dlclose(handle);
    return Done::Not("the add-on image " + path + " has no entry process_refs");
  }
  return std::unique_ptr<AddonImage>(new AddonImage(handle, processRefs));
}

AddonImage::~AddonImage() { dlclose(handle_); }

std::string DefaultAddonImage() {
  char self[PATH_MAX];
  // readlink writes no NUL, so the string below is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return "";
  std::string folder(self, static_cast<size_t>(length));
  folder.erase(folder.rfind('/'));
  const std::string candidates[] = {
      folder + "/add-ons/inbox-import.so",
      folder + "/../lib/inbox-import/add-ons/inbox-import.so",
  };
  for (const std::string& candidate : candidates) {
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0) return candidate;
  }
  // With neither file there, the build tree's path is returned, and Load then names it in its
  // reason.
  return candidates[0];
}
