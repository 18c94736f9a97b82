// SPDX-License-Identifier: MIT
// The folder that stands for the boot volume, and the inbox in it.
#ifndef HOST_BOOT_FOLDER_H
#define HOST_BOOT_FOLDER_H

#include <string>

#include "common/Done.h"
#include "host/report/RunOutput.h"
#include "platform/linux/DefaultBootFolder.h"

// Makes sure BOOT/home/mail/in exists (creating the missing folders,
// readable by the user alone, and saying so on `output`) and can be
// written; otherwise why not.
Done PrepareInbox(const std::string& bootFolder, RunOutput& output);

#endif  // HOST_BOOT_FOLDER_H
