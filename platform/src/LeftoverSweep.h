// SPDX-License-Identifier: MIT
// What stopped programs left in a folder where new files are made without
// a name: hidden files that never got their names, and sidecar folders
// that belong to no file holding their name (SidecarClaims.h). The first
// program to make such a file in a folder clears them; whatever a running
// program still holds is left alone.
#ifndef PLATFORM_LEFTOVER_SWEEP_H
#define PLATFORM_LEFTOVER_SWEEP_H

#include <string>

// Clears the leftovers of the folder `folderFd` at `folderPath`, once per
// folder path in the life of the process. What cannot be cleared now is
// never read as any file's, and is tried again by the next program.
void ClearLeftoversOnce(int folderFd, const std::string& folderPath);

#endif  // PLATFORM_LEFTOVER_SWEEP_H
