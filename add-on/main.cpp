// SPDX-License-Identifier: MIT
// The add-on's entry: the file manager calls process_refs with the
// entries the user selected.
#include "add-on/Export.h"
#include "add-on/MailConverter.h"
#include "platform/Entry.h"
#include "platform/Message.h"

// The folder of the file manager's window and the reserved pointer play no
// part: the inbox is the same whatever window the selection came from.
extern "C" ADDON_EXPORT void process_refs(entry_ref /*directory*/, BMessage* message,
                                          void* /*reserved*/) {
  MailConverter* converter = new MailConverter;
  converter->RefsReceived(message);
  delete converter;
}
