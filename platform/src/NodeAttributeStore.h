// SPDX-License-Identifier: MIT
// A node's attributes: each kept as an extended attribute while the file
// system takes it that way, and in the sidecar when it refuses (no room
// left, too large, not supported). Which of the two places holds a value
// is decided here and nowhere else.
//
// Each store (this one, XattrStore, SidecarStore) holds each attribute as
// its stored bytes (AttributeValue.h: the type code, then the value) and
// hands them back as they were given, through the same five calls, whose
// contract is given here.
#ifndef PLATFORM_NODE_ATTRIBUTE_STORE_H
#define PLATFORM_NODE_ATTRIBUTE_STORE_H

#include <cstddef>
#include <string>
#include <vector>

#include "platform/src/NodePlace.h"
#include "platform/src/SidecarStore.h"
#include "platform/src/XattrStore.h"

class NodeAttributeStore {
 public:
  // The attributes of the open node `nodeFd` (not closed here), found at
  // `place`.
  NodeAttributeStore(int nodeFd, NodePlace place)
      : xattrs_(nodeFd), sidecar_(std::move(place), nodeFd) {}

  // Creates or replaces the attribute `name` with the `size` stored bytes.
  // B_OK once it is stored whole; otherwise why it could not be, with the
  // value before it kept. A value kept in one place leaves no copy in the
  // other: an extended attribute shadows a sidecar copy when read, and a
  // sidecar copy would still be listed.
  [[nodiscard]] status_t Write(const char* name, const char* stored, size_t size);
  // The stored bytes of the attribute; B_ENTRY_NOT_FOUND when the store
  // holds none of that name. Looks in the extended attributes first, then
  // in the sidecar.
  [[nodiscard]] status_t Read(const char* name, std::string* stored);
  // B_ENTRY_NOT_FOUND when the store held none of that name.
  [[nodiscard]] status_t Remove(const char* name);
  // Appends the names of the attributes held, each once: the extended
  // attributes first, then those only in the sidecar.
  [[nodiscard]] status_t List(std::vector<std::string>* names);
  // Drops whatever the store keeps for the file's name, as when the file
  // is deleted or a new file takes the name.
  [[nodiscard]] status_t Forget();

  SidecarStore& Sidecar() { return sidecar_; }

 private:
  XattrStore xattrs_;
  SidecarStore sidecar_;
};

#endif  // PLATFORM_NODE_ATTRIBUTE_STORE_H
