// SPDX-License-Identifier: MIT
// The converter's life, the walk over the selection and the outline of one
// conversion.
#include "add-on/MailConverter.h"

#include <cstdio>
#include <exception>

#include "platform/Directory.h"
#include "platform/Entry.h"
#include "platform/File.h"
#include "platform/Message.h"
#include "platform/Node.h"

MailConverter::MailConverter() { printf("Started\n"); }

MailConverter::~MailConverter() { printf("Finished\n"); }

void MailConverter::RefsReceived(const BMessage* message) {
  if (message == nullptr) return;
  // What a walk learns of taken inbox names serves every conversion of it,
  // and goes with it.
  takenNames_.Forget();
  entry_ref ref;
  BEntry entry;
  for (int32 index = 0; message->FindRef("refs", index, &ref) == B_OK; ++index) {
    entry.SetTo(&ref, false);
    // Nothing may cross the add-on's entry but a return, and one file that
    // cannot be converted must not end the walk.
    try {
      ParseEmail(entry);
    } catch (const std::exception& error) {
      printf("Conversion failed: %s\n", error.what());
    }
  }
}

void MailConverter::ParseEmail(const BEntry& entry) {
  MailFields fields;
  BFile source;
  if (!LoadMessageText(entry, source, fields)) return;
  ExtractHeaderFields(fields);
  fields.when = GetDateValue(fields.date);
  DeriveFields(fields);

  BDirectory inbox;
  BEntry inboxEntry;
  BFile inboxFile;
  if (!CreateInboxFile(fields, inbox, inboxEntry, inboxFile)) return;
  // The attributes go through the descriptor that made the file: it is the
  // new file's node, which has no name yet.
  BNode& node = inboxFile;
  // A message that lacks an attribute or part of its text never gets a
  // name: the file goes with inboxFile, so that no truncated message is
  // ever seen looking whole.
  if (!WriteMailAttributes(node, fields) || !FinishInboxFile(node, inboxFile, fields) ||
      !PublishInboxFile(fields, inbox, inboxEntry, inboxFile))
    printf("Could not write file\n");
}
