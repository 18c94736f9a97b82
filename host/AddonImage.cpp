#include "AddonImage.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

AddonImage::~AddonImage() {
  if (handle_ != nullptr) dlclose(handle_);
}

bool AddonImage::Load(const std::string& path, std::string* error) {
  // dlopen searches the library path for a bare name; an image given on
  // the command line is a file, wherever it lies.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    *error = "cannot load the add-on image " + path + ": " +
             (reason != nullptr ? reason : "unknown error");
    return false;
  }
  processRefs_ = reinterpret_cast<ProcessRefsFunction>(dlsym(handle_, "process_refs"));
  if (processRefs_ == nullptr) {
    *error = "the add-on image " + path + " has no entry process_refs";
    return false;
  }
  return true;
}

std::string DefaultAddonImage() {
  char self[PATH_MAX];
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
  return candidates[0];
}
