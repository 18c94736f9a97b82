// SPDX-License-Identifier: MIT
// The record of one conversion: what the stages read out of a message and
// what the inbox file is made from. Every string starts empty and every
// number 0.
#ifndef ADDON_MAIL_FIELDS_H
#define ADDON_MAIL_FIELDS_H

#include "platform/String.h"
#include "platform/SupportDefs.h"

struct MailFields {
  BString body;       // the message text, as the inbox file holds it
  BString to;         // "To: "
  BString cc;         // "Cc: "
  BString from;       // "From: "
  BString reply;      // "Reply-To: ", reshaped or defaulted from `from`
  BString inReplyTo;  // "In-Reply-To: ", only compared with `reply`
  BString subject;    // "Subject: "
  BString priority;   // "Priority: "
  BString mime;       // "Mime-Version: "
  BString messageId;  // "Message-Id: " without '<' and '>'
  BString date;       // "Date: ", later the decimal text of `when`
  // Seconds since the epoch in 32 bits, as the mail format stores them; also
  // the number in the inbox file name.
  int32 when = 0;
  BString name;    // display name, from `from`
  BString status;  // always "New"
  int32 hasAttachment = 0;
  int32 headerLength = 0;
  int32 contentLength = 0;
};

#endif  // ADDON_MAIL_FIELDS_H
