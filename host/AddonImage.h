// Loading an add-on image and finding its entry, as the file manager does.
#ifndef HOST_ADDON_IMAGE_H
#define HOST_ADDON_IMAGE_H

#include <string>

#include "Entry.h"
#include "Message.h"

typedef void (*ProcessRefsFunction)(entry_ref, BMessage*, void*);

class AddonImage {
 public:
  AddonImage() = default;
  AddonImage(const AddonImage&) = delete;
  AddonImage& operator=(const AddonImage&) = delete;
  ~AddonImage();

  // Loads the image and resolves "process_refs" by its plain name. On
  // failure returns false and puts the reason into `error`.
  bool Load(const std::string& path, std::string* error);
  ProcessRefsFunction ProcessRefs() const { return processRefs_; }

 private:
  void* handle_ = nullptr;
  ProcessRefsFunction processRefs_ = nullptr;
};

// The image installed with the host: beside it in the build tree
// ("add-ons/inbox-import.so"), or under "../lib/inbox-import/add-ons" once
// installed. "" when the host's own place cannot be found.
std::string DefaultAddonImage();

#endif  // HOST_ADDON_IMAGE_H
