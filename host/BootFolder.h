// The folder that stands for the boot volume, and the inbox in it.
#ifndef HOST_BOOT_FOLDER_H
#define HOST_BOOT_FOLDER_H

#include <string>

#include "Console.h"
#include "DefaultBootFolder.h"

// Makes sure BOOT/home/mail/in exists (creating the missing folders,
// readable by the user alone, and saying so on `console`) and can be
// written. On failure returns false with the reason in `error`.
bool PrepareInbox(const std::string& bootFolder, Console& console, std::string* error);

#endif  // HOST_BOOT_FOLDER_H
