// SPDX-License-Identifier: MIT
// The inbox file: a free name in the inbox folder, the file made without a
// name, at the end its type and text, and last its name.
#include <cstdio>

#include "add-on/InboxFileName.h"
#include "add-on/MailConverter.h"
#include "add-on/MailFieldTable.h"
#include "add-on/TakenNames.h"
#include "platform/Directory.h"
#include "platform/Entry.h"
#include "platform/File.h"
#include "platform/NodeInfo.h"
#include "platform/TypeConstants.h"

namespace {

const char kInboxFolder[] = "/boot/home/mail/in";
const char kMailType[] = "text/x-email";

// Sets the entry to the first name "<name>_<when>" that is free, counting
// `when` on while names are taken. Names the walk knows taken (`known`,
// when there is such knowledge) are passed over without a look, and those
// it finds taken become known.
void FindFreeName(MailFields& fields, BDirectory& inbox, BEntry& entry, TakenNames* known) {
  for (;;) {
    if (known != nullptr) fields.when = known->FirstNotKnownTaken(fields.name, fields.when);
    const BString fileName = InboxFileName(fields.name, fields.when);
    entry.SetTo(&inbox, fileName.String(), false);
    if (!entry.Exists()) return;
    if (known != nullptr) known->MarkTaken(fields.name, fields.when);
    fields.when = NextSecond(fields.when);
  }
}

// The name of `fields`, found free, was taken since by another program:
// passed over as any taken name, with the time that goes with the next
// one, which "MAIL:when" takes too (the attributes were written already).
bool PassOverTakenName(MailFields& fields, BDirectory& inbox, BEntry& entry, BNode& file,
                       TakenNames* known) {
  if (known != nullptr) known->MarkTaken(fields.name, fields.when);
  fields.when = NextSecond(fields.when);
  FindFreeName(fields, inbox, entry, known);
  return RewriteNumberAttribute(file, fields, &MailFields::when);
}

// For a file that waits for its name with others, to be flushed with them
// first: when another program takes the name meanwhile, the file is passed
// over to the next free one just as PublishInboxFile does. It outlives the
// conversion, so it keeps its own copy of what the name is made of.
BFile::NameTaken PassOverWhileWaiting(const MailFields& fields) {
  MailFields kept;
  kept.name = fields.name;
  kept.when = fields.when;
  return [kept](BFile& file, BString* name) mutable {
    BDirectory inbox(kInboxFolder);
    BEntry entry;
    if (!PassOverTakenName(kept, inbox, entry, file, nullptr)) return false;
    *name = entry.Name();
    return true;
  };
}

}  // namespace

bool MailConverter::CreateInboxFile(MailFields& fields, BDirectory& inbox, BEntry& entry,
                                    BFile& file) {
  inbox.SetTo(kInboxFolder);
  FindFreeName(fields, inbox, entry, &takenNames_);
  // Made without a name, so that no stop of the run can leave a part of a
  // message under a message name: the file gets the entry's name, or the
  // next free one, once it is whole (PublishInboxFile).
  file.SetTo(&entry, B_READ_WRITE | B_CREATE_FILE | B_CREATE_UNNAMED);
  if (file.InitCheck() != B_OK) return false;
  if (!file.IsWritable()) {
    printf("Could not open file\n");
    return false;
  }
  return true;
}

bool MailConverter::FinishInboxFile(BNode& node, BFile& file, const MailFields& fields) {
  BNodeInfo info(&node);
  const bool typed = info.SetType(kMailType) == B_OK;
  const ssize_t written =
      file.Write(fields.body.String(), static_cast<size_t>(fields.body.Length()));
  return typed && written == fields.body.Length();
}

bool MailConverter::PublishInboxFile(MailFields& fields, BDirectory& inbox, BEntry& entry,
                                     BFile& file) {
  for (;;) {
    const status_t status = file.Publish(entry.Name(), PassOverWhileWaiting(fields));
    if (status == B_OK) {
      takenNames_.MarkTakenByThisRun(fields.name, fields.when);
      return true;
    }
    if (status != B_FILE_EXISTS) return false;
    // Taken since it was found free, by another program.
    if (!PassOverTakenName(fields, inbox, entry, file, &takenNames_)) return false;
  }
}
