// SPDX-License-Identifier: MIT
#include "platform/Message.h"

// Keeps entry references in lists under field names, in the order they were added. FindRef asks
// the source set for a name before it looks at the stored list, while CountRefs counts stored
// references only.
status_t BMessage::AddRef(const char* name, const entry_ref* ref) {
  if (name == nullptr || ref == nullptr) return B_BAD_VALUE;
  refs_[name].push_back(*ref);
  return B_OK;
}

status_t BMessage::SetRefSource(const char* name, RefSource source) {
  if (name == nullptr || !source) return B_BAD_VALUE;
  sources_[name] = std::move(source);
  return B_OK;
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const {
  if (name == nullptr || ref == nullptr) return B_BAD_VALUE;
  auto source = sources_.find(name);
  // Only negative indexes are refused here; where the references end is for the source to tell.
  if (source != sources_.end()) return index < 0 ? B_BAD_INDEX : source->second(index, ref);
  auto field = refs_.find(name);
  if (field == refs_.end()) return B_NAME_NOT_FOUND;
  if (index < 0 || static_cast<size_t>(index) >= field->second.size()) return B_BAD_INDEX;
  *ref = field->second[static_cast<size_t>(index)];
  return B_OK;
}

int32 BMessage::CountRefs(const char* name) const {
  auto field = name == nullptr ? refs_.end() : refs_.find(name);
  return field == refs_.end() ? 0 : static_cast<int32>(field->second.size());
}
