// SPDX-License-Identifier: MIT
// The values computed from the headers, the time and the text.
#include <cstdio>

#include "add-on/MailConverter.h"
#include "add-on/MessageLines.h"

namespace {

// The display name: what comes before the address in angle brackets,
// without brackets and quotes. A space before the '<' stays: the name,
// and the inbox file's name made from it, then match those of the messages
// converted before.
void DeriveName(MailFields& fields) {
  fields.name = fields.from;
  const int32 bracket = fields.from.FindFirst("<");
  if (bracket > 0) fields.name.Truncate(bracket);
  fields.name.RemoveSet("<\">");
  if (fields.name.Length() == 0) fields.name = fields.from;
}

// A Reply-To value equal to the In-Reply-To value (a message whose
// Reply-To header repeats the id it answers) is reshaped from "<id.rest>"
// into "<rest>". With no reply value at all the address part of From is
// taken.
void DeriveReply(MailFields& fields) {
  BString& reply = fields.reply;
  if (reply.Length() > 0 && reply == fields.inReplyTo) {
    const int32 dot = reply.FindFirst(".");
    if (dot > 0) {
      reply.Remove(0, dot + 1);
      reply.Prepend("<");
      if (reply.FindFirst(">") < 0) reply << ">";
    }
  } else if (reply.Length() == 0) {
    reply = fields.from;
    const int32 bracket = reply.FindFirst("<");
    if (bracket > 0) reply.Remove(0, bracket);
  }
}

// Where the header ends: just past the first "\r\n\r" (the line feed of
// the empty line in CR LF text, and what the messages converted before
// hold); in a text without one, the line feed that ends the first empty
// line; 2 when there is none (-1 + 3).
int32 HeaderLength(const BString& body) {
  const int32 crLfCr = body.FindFirst("\r\n\r");
  if (crLfCr >= 0) return crLfCr + 3;
  const char* text = body.String();
  MessageLine line;
  for (int32 start = 0; LineAt(text, body.Length(), start, &line); start = line.next) {
    if (!line.Empty()) continue;
    // An empty last line without a line feed ends no header.
    return text[line.next - 1] == '\n' ? line.next - 1 : 2;
  }
  return 2;
}

}  // namespace

void MailConverter::DeriveFields(MailFields& fields) {
  fields.date = "";
  fields.date << fields.when;
  printf("when = %s\n", fields.date.String());

  DeriveName(fields);
  fields.status = "New";
  DeriveReply(fields);

  fields.hasAttachment = fields.body.FindFirst("Content-Type: multipart/mixed;") > 0 ? 1 : 0;

  fields.headerLength = HeaderLength(fields.body);
  fields.contentLength = fields.body.CountChars() - fields.headerLength;
}
