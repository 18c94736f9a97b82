// SPDX-License-Identifier: MIT
// The mail attributes of the inbox file, in the order readers of the
// mailbox expect them.
#include <cstdio>
#include <cstring>

#include "add-on/MailConverter.h"
#include "add-on/MailFieldTable.h"
#include "platform/Node.h"
#include "platform/TypeConstants.h"

namespace {

// A number attribute: the 4 bytes of the signed 32-bit value in the
// machine's own byte order. Not traced.
bool AddNumberAttr(BNode& node, const char* name, type_code type, int32 value) {
  char bytes[sizeof(value)];
  std::memcpy(bytes, &value, sizeof(value));
  return node.WriteAttr(name, type, 0, bytes, sizeof(bytes)) == static_cast<ssize_t>(sizeof(bytes));
}

}  // namespace

bool RewriteNumberAttribute(BNode& node, const MailFields& fields, int32 MailFields::*number) {
  for (const MailFieldRow* row : kAttributeWrites)
    if (row->field.number == number)
      return AddNumberAttr(node, row->attribute, row->type, fields.*number);
  return false;
}

MailConverter::StringAttr MailConverter::AddStrAttr(BNode& node, const char* name,
                                                    const BString& value) {
  if (value.Length() == 0) return StringAttr::kEmpty;
  printf("%s: ", name);
  fflush(stdout);
  const size_t length = static_cast<size_t>(value.Length()) + 1;
  const bool stored = node.WriteAttr(name, B_STRING_TYPE, 0, value.String(), length) ==
                      static_cast<ssize_t>(length);
  printf(stored ? "written\n" : "failed\n");
  fflush(stdout);
  return stored ? StringAttr::kWritten : StringAttr::kNotStored;
}

bool MailConverter::WriteMailAttributes(BNode& node, const MailFields& fields) {
  // Every row is attempted, whatever became of the one before.
  bool stored = true;
  for (const MailFieldRow* row : kAttributeWrites) {
    const bool rowStored =
        row->field.text != nullptr
            ? AddStrAttr(node, row->attribute, fields.*(row->field.text)) != StringAttr::kNotStored
            : AddNumberAttr(node, row->attribute, row->type, fields.*(row->field.number));
    stored = rowStored && stored;
  }
  return stored;
}
