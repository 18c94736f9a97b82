// The mail attributes of the inbox file, in the order readers of the
// mailbox expect them.
#include <cstdio>
#include <cstring>

#include "MailConverter.h"
#include "Node.h"
#include "TypeConstants.h"

namespace {

// A number attribute: the 4 bytes of the signed 32-bit value in the
// machine's own byte order. Not traced.
bool AddNumberAttr(BNode& node, const char* name, type_code type, int32 value) {
  char bytes[sizeof(value)];
  std::memcpy(bytes, &value, sizeof(value));
  return node.WriteAttr(name, type, 0, bytes, sizeof(bytes)) == static_cast<ssize_t>(sizeof(bytes));
}

}  // namespace

int32 MailConverter::AddStrAttr(BNode& node, const char* name, const BString& value) {
  if (value.Length() == 0) return -1;
  printf("%s: ", name);
  fflush(stdout);
  const size_t length = static_cast<size_t>(value.Length()) + 1;
  const bool stored = node.WriteAttr(name, B_STRING_TYPE, 0, value.String(), length) ==
                      static_cast<ssize_t>(length);
  printf(stored ? "written\n" : "failed\n");
  fflush(stdout);
  return stored ? 0 : kNotStored;
}

bool MailConverter::WriteMailAttributes(BNode& node, const MailFields& fields) {
  // Every row is attempted, whatever became of the one before.
  bool stored = true;
  auto addString = [&](const char* name, const BString& value) {
    stored = AddStrAttr(node, name, value) != kNotStored && stored;
  };
  auto addNumber = [&](const char* name, type_code type, int32 value) {
    stored = AddNumberAttr(node, name, type, value) && stored;
  };
  addString("MAIL:name", fields.name);
  addString("MAIL:subject", fields.subject);
  addString("MAIL:to", fields.to);
  addString("MAIL:cc", fields.cc);
  addString("MAIL:from", fields.from);
  addString("MAIL:reply", fields.reply);
  addString("MAIL:status", fields.status);
  addString("MAIL:priority", fields.priority);
  addNumber("MAIL:when", B_TIME_TYPE, fields.when);
  addNumber("MAIL:content_length", B_INT32_TYPE, fields.contentLength);
  addNumber("MAIL:header_length", B_INT32_TYPE, fields.headerLength);
  addNumber("MAIL:has_attachment", B_INT32_TYPE, fields.hasAttachment);
  addString("MAIL:message-id", fields.messageId);
  addString("MAIL:mime", fields.mime);
  return stored;
}
