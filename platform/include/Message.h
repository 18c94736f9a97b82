// BMessage: a message of named fields; here, lists of entry refs.
#ifndef PLATFORM_MESSAGE_H
#define PLATFORM_MESSAGE_H

#include <map>
#include <string>
#include <vector>

#include "Entry.h"
#include "SupportDefs.h"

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
  int32 CountRefs(const char* name) const;

  uint32 what = 0;

 private:
  std::map<std::string, std::vector<entry_ref>> refs_;
};

#endif  // PLATFORM_MESSAGE_H
