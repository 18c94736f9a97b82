// A node's attributes: each kept as an extended attribute while the file
// system takes it that way, and in the sidecar when it refuses (no room
// left, too large, not supported). Which of the two places holds a value
// is decided here and nowhere else.
#ifndef PLATFORM_NODE_ATTRIBUTE_STORE_H
#define PLATFORM_NODE_ATTRIBUTE_STORE_H

#include "AttributeStore.h"
#include "NodePlace.h"
#include "SidecarStore.h"
#include "XattrStore.h"

class NodeAttributeStore final : public AttributeStore {
 public:
  // The attributes of the open node `nodeFd` (not closed here), found at
  // `place`.
  NodeAttributeStore(int nodeFd, NodePlace place)
      : xattrs_(nodeFd), sidecar_(std::move(place), nodeFd) {}

  // A value kept in one place leaves no copy in the other: an extended
  // attribute shadows a sidecar copy when read, and a sidecar copy would
  // still be listed.
  [[nodiscard]] status_t Write(const char* name, const char* stored, size_t size) override;
  // Looks in the extended attributes first, then in the sidecar.
  [[nodiscard]] status_t Read(const char* name, std::string* stored) override;
  [[nodiscard]] status_t Remove(const char* name) override;
  // The extended attributes first, then those only in the sidecar.
  [[nodiscard]] status_t List(std::vector<std::string>* names) override;
  [[nodiscard]] status_t Forget() override;

  SidecarStore& Sidecar() { return sidecar_; }

 private:
  XattrStore xattrs_;
  SidecarStore sidecar_;
};

#endif  // PLATFORM_NODE_ATTRIBUTE_STORE_H
