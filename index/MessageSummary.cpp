// SPDX-License-Identifier: MIT
#include "index/MessageSummary.h"

#include "index/ColumnTable.h"

namespace {

// Turns a file's attributes, and its message contents when they were read, into one
// MessageSummary. Summarize goes through kColumns and lets ReadColumn store each value through the
// member pointer that the column carries, then adds what no single attribute gives. The strings
// stay views, so the file and the contents must outlive the summary.
const char kMailType[] = "text/x-email";

std::string_view StringOf(const MessageFile& file, std::string_view name) {
  std::string_view text;
  const Attribute* attribute = file.Find(name);
  if (attribute == nullptr || !StringValue(*attribute, &text)) return {};
  return text;
}

bool IsMail(const MessageFile& file) {
  const Attribute* type = file.Find("BEOS:TYPE");
  // No type, and not all could be read: the type may be what was missed.
  if (type == nullptr) return !file.Complete();
  return type->type == B_MIME_STRING_TYPE && StringOf(file, "BEOS:TYPE") == kMailType;
}

void ReadColumn(const Column& column, const MessageFile& file, MessageSummary* summary) {
  if (column.attribute == nullptr) return;
  const Attribute* attribute = file.Find(column.attribute);
  if (attribute == nullptr) return;
  int32_t number = 0;
  switch (column.kind) {
    case ColumnKind::kText:
      summary->*column.text = StringOf(file, column.attribute);
      break;
    case ColumnKind::kTime:
      // A time without a usable value is no time: hasWhen says so.
      summary->hasWhen = NumberValue(*attribute, B_TIME_TYPE, &(summary->*column.number));
      break;
    case ColumnKind::kFlag:
      // An attribute that NumberValue cannot read as an int32 gives false, and so does a stored 0.
      summary->*column.flag = NumberValue(*attribute, B_INT32_TYPE, &number) && number != 0;
      break;
  }
}

}  // namespace

MessageSummary Summarize(const MessageFile& file, const MessageContents* contents) {
  MessageSummary summary;
  summary.mayBeMail = IsMail(file);
  for (const Column& column : kColumns) ReadColumn(column, file, &summary);
  const std::string_view name = StringOf(file, kDisplayNameAttribute);
  // Comes after the column loop, because the fallback needs the `from` that the loop filled in.
  summary.sender = name.empty() ? summary.from : name;
  if (contents != nullptr) {
    summary.inReplyTo = contents->inReplyTo;
    summary.references = contents->references;
    summary.textHash = contents->textHash;
  }
  return summary;
}
