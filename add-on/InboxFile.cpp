// The inbox file: a free name in the inbox folder, the file created on
// it, and at the end its type and text.
#include <cstdio>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "InboxFileName.h"
#include "MailConverter.h"
#include "NodeInfo.h"

namespace {

const char kInboxFolder[] = "/boot/home/mail/in";
const char kMailType[] = "text/x-email";

// The next second, wrapping past the largest 32-bit time to the smallest
// as 32-bit machine arithmetic does.
int32 NextSecond(int32 when) { return when == INT32_MAX ? INT32_MIN : when + 1; }

}  // namespace

bool MailConverter::CreateInboxFile(MailFields& fields, BDirectory& inbox, BEntry& entry,
                                    BFile& file) {
  inbox.SetTo(kInboxFolder);
  for (;;) {
    const BString fileName = InboxFileName(fields.name, fields.when);
    entry.SetTo(&inbox, fileName.String(), false);
    if (entry.Exists()) {
      fields.when = NextSecond(fields.when);
      continue;
    }
    // Created only when no entry of the name exists, so a name another
    // process took since the check is passed over like any taken name.
    file.SetTo(&entry, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
    if (file.InitCheck() == B_FILE_EXISTS) {
      fields.when = NextSecond(fields.when);
      continue;
    }
    break;
  }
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
