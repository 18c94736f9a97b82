// SPDX-License-Identifier: MIT
// BMessage: a message of named fields; here, lists of entry refs.
#ifndef PLATFORM_MESSAGE_H
#define PLATFORM_MESSAGE_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Entry.h"
#include "platform/SupportDefs.h"

// The message a file manager sends with the entries the user selected.
constexpr uint32 B_REFS_RECEIVED = 0x52524356;  // 'RRCV'

class BMessage {
 public:
  BMessage() = default;
  explicit BMessage(uint32 command) : what(command) {}

  // Appends the ref to the field of that name, creating the field.
  status_t AddRef(const char* name, const entry_ref* ref);
  // Fills `*ref` with item `index` of the field. B_OK while that item
  // exists; B_NAME_NOT_FOUND for a missing field, B_BAD_INDEX past its
  // end.
  status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
  status_t FindRef(const char* name, entry_ref* ref) const { return FindRef(name, 0, ref); }
  // The refs stored in the field; a field served by a source counts none.
  int32 CountRefs(const char* name) const;

  // Makes the field's items as they are asked for: FindRef(name, index)
  // answers what the source answers for `index` (B_BAD_INDEX past its
  // last item), in place of stored refs. The file manager's walk asks in
  // index order, each item once, so a source may make an item only when it
  // is asked for and let the one before go: a selection larger than memory
  // is then never held whole.
  using RefSource = std::function<status_t(int32 index, entry_ref* ref)>;
  status_t SetRefSource(const char* name, RefSource source);

  uint32 what = 0;

 private:
  std::map<std::string, std::vector<entry_ref>> refs_;
  std::map<std::string, RefSource> sources_;
};

#endif  // PLATFORM_MESSAGE_H
