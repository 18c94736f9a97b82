// SPDX-License-Identifier: MIT
#include "platform/NodeInfo.h"

#include <cstring>
#include <string>

#include "platform/Node.h"
#include "platform/TypeConstants.h"

namespace {
const char kTypeAttribute[] = "BEOS:TYPE";
}

BNodeInfo::BNodeInfo(BNode* node) { SetTo(node); }

// Keeps only the pointer, so the node must outlive its use here. Null is accepted and answered
// with B_NO_INIT.
status_t BNodeInfo::SetTo(BNode* node) {
  node_ = node;
  return InitCheck();
}

status_t BNodeInfo::InitCheck() const { return node_ == nullptr ? B_NO_INIT : node_->InitCheck(); }

status_t BNodeInfo::SetType(const char* mimeType) {
  status_t status = InitCheck();
  if (status != B_OK) return status;
  if (mimeType == nullptr) return B_BAD_VALUE;
  // The closing NUL is stored as part of the value: "text/plain" takes 11 bytes.
  const size_t length = std::strlen(mimeType) + 1;
  ssize_t written = node_->WriteAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, mimeType, length);
  if (written < 0) return static_cast<status_t>(written);
  return static_cast<size_t>(written) == length ? B_OK : B_ERROR;
}

status_t BNodeInfo::GetType(char* buffer, size_t size) const {
  status_t status = InitCheck();
  if (status != B_OK) return status;
  if (buffer == nullptr || size == 0) return B_BAD_VALUE;
  type_code type;
  std::string value;
  status = node_->ReadAttrValue(kTypeAttribute, &type, &value);
  if (status != B_OK) return status;
  if (type != B_MIME_STRING_TYPE) return B_BAD_TYPE;
  // The stored value may lack a NUL, so the search is bounded by its size.
  const size_t textLength = ::strnlen(value.data(), value.size());
  // The NUL needs room too: 10 characters fit a buffer of 11 bytes but not one of 10. A buffer too
  // small is left untouched.
  if (textLength + 1 > size) return B_NAME_TOO_LONG;
  std::memcpy(buffer, value.data(), textLength);
  buffer[textLength] = '\0';
  return B_OK;
}
