// SPDX-License-Identifier: MIT
// BNodeInfo: the file type of a node, kept as its "BEOS:TYPE" attribute.
#ifndef PLATFORM_NODE_INFO_H
#define PLATFORM_NODE_INFO_H

#include "platform/SupportDefs.h"

class BNode;

class BNodeInfo {
 public:
  BNodeInfo() = default;
  explicit BNodeInfo(BNode* node);
  BNodeInfo(const BNodeInfo&) = delete;
  BNodeInfo& operator=(const BNodeInfo&) = delete;
  ~BNodeInfo() = default;

  status_t SetTo(BNode* node);
  status_t InitCheck() const;

  // Stores the MIME type with its NUL as a B_MIME_STRING_TYPE attribute.
  // B_OK when it was stored whole.
  status_t SetType(const char* mimeType);
  // Copies the type, at most `size` bytes with its NUL, into `buffer`.
  status_t GetType(char* buffer, size_t size) const;

 private:
  BNode* node_ = nullptr;
};

#endif  // PLATFORM_NODE_INFO_H
