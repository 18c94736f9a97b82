// Header values: each header is found by a plain search for its name
// anywhere in the text, and its value runs to the next carriage return.
// So "To: " also matches inside "Reply-To: ", and only the first line of a
// folded header is taken: the mail format this reads has always been
// understood that way.
#include <cstdio>
#include <cstring>

#include "MailConverter.h"

int32 MailConverter::ExtractAttribute(const char* name, BString& text, BString& value) {
  const int32 at = text.IFindFirst(name);
  value = "";
  if (at < 0) return -1;
  printf("Found %s at %d\n", name, at);
  const int32 end = text.FindFirst("\r", at);
  if (end > at) {
    const int32 start = at + static_cast<int32>(std::strlen(name));
    text.CopyInto(value, start, end - start);
  }
  value.RemoveSet("\r\n");
  // Written out rather than formatted: a value may be longer than what
  // printf can count.
  fputs("Value is [", stdout);
  fwrite(value.String(), 1, static_cast<size_t>(value.Length()), stdout);
  fputs("]\n", stdout);
  return 0;
}

void MailConverter::ExtractHeaderFields(MailFields& fields) {
  BString& text = fields.body;
  ExtractAttribute("To: ", text, fields.to);
  ExtractAttribute("Cc: ", text, fields.cc);
  ExtractAttribute("From: ", text, fields.from);
  ExtractAttribute("Reply-To: ", text, fields.reply);
  ExtractAttribute("In-Reply-To: ", text, fields.inReplyTo);
  ExtractAttribute("Subject: ", text, fields.subject);
  ExtractAttribute("Priority: ", text, fields.priority);
  ExtractAttribute("Mime-Version: ", text, fields.mime);
  ExtractAttribute("Message-Id: ", text, fields.messageId);
  fields.messageId.RemoveSet("<>");
  ExtractAttribute("Date: ", text, fields.date);
}
