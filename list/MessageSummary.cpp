// SPDX-License-Identifier: MIT
#include "list/MessageSummary.h"

namespace {

// Turns the attributes of one message file into the values a listing works with. Summarize looks
// each up by name, and a text that is missing or not a string becomes empty.
const char kMailType[] = "text/x-email";

std::string_view StringOf(const MessageFile& file, std::string_view name) {
  std::string_view text;
  const Attribute* attribute = file.Find(name);
  if (attribute == nullptr || !StringValue(*attribute, &text)) return {};
  return text;
}

bool IsMail(const MessageFile& file) {
  // A type that is present decides by itself, even if other attributes could not be read.
  const Attribute* type = file.Find("BEOS:TYPE");
  // No type, and not all could be read: the type may be what was missed.
  if (type == nullptr) return !file.Complete();
  return type->type == B_MIME_STRING_TYPE && StringOf(file, "BEOS:TYPE") == kMailType;
}

}  // namespace

MessageSummary Summarize(const MessageFile& file) {
  MessageSummary summary;
  summary.mayBeMail = IsMail(file);
  if (const Attribute* when = file.Find("MAIL:when"))
    summary.hasWhen = NumberValue(*when, B_TIME_TYPE, &summary.when);
  // Read apart from the flag, because any number but 0 means an attachment.
  int32_t attachment = 0;
  if (const Attribute* flag = file.Find("MAIL:has_attachment"))
    summary.hasAttachment = NumberValue(*flag, B_INT32_TYPE, &attachment) && attachment != 0;
  summary.status = StringOf(file, "MAIL:status");
  summary.from = StringOf(file, "MAIL:from");
  summary.to = StringOf(file, "MAIL:to");
  summary.subject = StringOf(file, "MAIL:subject");
  // An empty name counts as a missing one, so the sender falls back to MAIL:from.
  const std::string_view name = StringOf(file, "MAIL:name");
  summary.sender = name.empty() ? summary.from : name;
  return summary;
}
