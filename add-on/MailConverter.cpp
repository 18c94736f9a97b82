// The converter's life, the walk over the selection and the outline of one
// conversion.
#include "MailConverter.h"

#include <cstdio>
#include <exception>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Message.h"
#include "Node.h"
#include "UnfinishedInboxFile.h"

MailConverter::MailConverter() { printf("Started\n"); }

MailConverter::~MailConverter() { printf("Finished\n"); }

void MailConverter::RefsReceived(const BMessage* message) {
  if (message == nullptr) return;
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
  UnfinishedInboxFile unfinished(inboxEntry);
  // The attributes go through the descriptor that created the file: it
  // is the new file's node, and opening the name again would cost calls
  // and could reach a file put in its place meanwhile.
  BNode& node = inboxFile;
  // A message that lacks an attribute or part of its text is removed, so
  // that no truncated message is left looking whole.
  if (WriteMailAttributes(node, fields) && FinishInboxFile(node, inboxFile, fields))
    unfinished.Complete();
  else
    printf("Could not write file\n");
}
