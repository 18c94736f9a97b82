// SPDX-License-Identifier: MIT
// The add-on's entry: the file manager calls process_refs with the
// entries the user selected.
#include "Entry.h"
#include "Export.h"
#include "MailConverter.h"
#include "Message.h"

// The folder of the file manager's window and the reserved pointer play no
// part: the inbox is the same whatever window the selection came from.
extern "C" ADDON_EXPORT void process_refs(entry_ref /*directory*/, BMessage* message,
                                          void* /*reserved*/) {
  MailConverter* converter = new MailConverter;
  converter->RefsReceived(message);
  delete converter;
}
