// SPDX-License-Identifier: MIT
// Loading an add-on image and finding its entry, as the file manager does.
#ifndef HOST_ADDON_IMAGE_H
#define HOST_ADDON_IMAGE_H

#include <memory>
#include <string>

#include "common/Done.h"
#include "platform/Entry.h"
#include "platform/Message.h"

typedef void (*ProcessRefsFunction)(entry_ref, BMessage*, void*);

class AddonImage {
 public:
  // Checks that `path` is a whole ELF shared object for this machine
  // (ElfImageCheck.h), loads it and resolves "process_refs" by its plain
  // name. Returns the loaded image, or why not: no image is ever in hand
  // half loaded.
  static Made<std::unique_ptr<AddonImage>> Load(const std::string& path);
  AddonImage(const AddonImage&) = delete;
  AddonImage& operator=(const AddonImage&) = delete;
  // Unloads the image.
  ~AddonImage();

  ProcessRefsFunction ProcessRefs() const { return processRefs_; }

 private:
  AddonImage(void* handle, ProcessRefsFunction processRefs)
      : handle_(handle), processRefs_(processRefs) {}

  void* handle_;
  ProcessRefsFunction processRefs_;
};

// The image installed with the host: beside it in the build tree
// ("add-ons/inbox-import.so"), or under "../lib/inbox-import/add-ons" once
// installed. "" when the host's own place cannot be found.
std::string DefaultAddonImage();

#endif  // HOST_ADDON_IMAGE_H
