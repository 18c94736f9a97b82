// SPDX-License-Identifier: MIT
// Where inbox-import keeps the folder that stands for the boot volume
// when none is given; inbox-list looks there too.
#ifndef HOST_DEFAULT_BOOT_FOLDER_H
#define HOST_DEFAULT_BOOT_FOLDER_H

#include <string>

// ${XDG_DATA_HOME:-$HOME/.local/share}/inbox-import/boot; "" when neither
// variable is set.
std::string DefaultBootFolder();

// The inbox folder of the boot folder `bootFolder`: bootFolder/home/mail/in,
// where the add-on writes under /boot.
std::string InboxFolderIn(const std::string& bootFolder);

#endif  // HOST_DEFAULT_BOOT_FOLDER_H
