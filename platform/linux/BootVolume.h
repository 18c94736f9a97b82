// SPDX-License-Identifier: MIT
// The boot volume: the platform names its own files by absolute paths
// under "/boot". On Linux those paths are resolved under a folder that
// stands for the boot volume, so nothing is ever written under the real
// /boot.
#ifndef PLATFORM_BOOT_VOLUME_H
#define PLATFORM_BOOT_VOLUME_H

#include <string>

#include "platform/SupportDefs.h"

// Sets the folder that stands for the boot volume (made absolute against
// the current folder). B_BAD_VALUE for an empty path.
status_t SetBootVolume(const char* folder);
// The folder set, or "" when none is.
const std::string& BootVolume();

// Maps a platform path to the Linux path: "/boot" and "/boot/..." are
// resolved under the boot volume, other paths stay as they are. Fails
// with B_ENTRY_NOT_FOUND for a boot path while no boot volume is set, and
// with B_BAD_VALUE for a boot path that climbs out with "..".
status_t ResolvePlatformPath(const char* path, std::string* linuxPath);

#endif  // PLATFORM_BOOT_VOLUME_H
