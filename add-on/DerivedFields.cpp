// SPDX-License-Identifier: MIT
// The values computed from the headers, the time and the text.
#include <cstdio>

#include "add-on/MailConverter.h"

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

// When the message has an In-Reply-To line and no Reply-To line before
// it, the "Reply-To: " search found the In-Reply-To value; that value is
// reshaped from "<id.rest>" into "<rest>". With no reply value at all the
// address part of From is taken.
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

}  // namespace

void MailConverter::DeriveFields(MailFields& fields) {
  fields.date = "";
  fields.date << fields.when;
  printf("when = %s\n", fields.date.String());

  DeriveName(fields);
  fields.status = "New";
  DeriveReply(fields);

  fields.hasAttachment = fields.body.FindFirst("Content-Type: multipart/mixed;") > 0 ? 1 : 0;

  // The header ends at the empty line: the length counts up to its line
  // feed, or 2 when there is none (-1 + 3).
  const int32 emptyLine = fields.body.FindFirst("\r\n\r");
  fields.headerLength = emptyLine + 3;
  fields.contentLength = fields.body.CountChars() - fields.headerLength;
}
