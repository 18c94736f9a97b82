// SPDX-License-Identifier: MIT
// Folders the tests make and look into: a boot volume with its inbox, and
// the entries of a folder.
#ifndef TESTS_FOLDERS_H
#define TESTS_FOLDERS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The inbox folder of the boot volume kept in the folder `boot`.
std::string InboxOf(const std::string& boot);

// Makes an empty inbox (home/mail/in) in the existing folder `boot`, for a
// boot volume handed to a program. On failure names what could not be made.
::testing::AssertionResult MakeInboxIn(const std::string& boot);

// Makes the folder `boot` with an empty inbox in it (home/mail/in) and
// makes it the boot volume. On failure names what could not be made, and
// the boot volume is left as it was.
::testing::AssertionResult UseNewBootVolume(const std::string& boot);

// Which of a folder's entries whose names start with '.' are listed: none,
// all with the others, or those only.
enum class HiddenEntries { kLeftOut, kListed, kOnly };

// The names in the folder, sorted, "." and ".." never among them; empty
// when the folder cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder,
                                       HiddenEntries hidden = HiddenEntries::kLeftOut);

#endif  // TESTS_FOLDERS_H
