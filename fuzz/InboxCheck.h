// SPDX-License-Identifier: MIT
// Checks of an inbox after one message was converted into it, against
// the values worked out from the source (ExpectedMail.h).
#ifndef FUZZ_INBOX_CHECK_H
#define FUZZ_INBOX_CHECK_H

#include <string>

#include "fuzz/ExpectedMail.h"

// Checks that the inbox folder (a Linux path) holds exactly `copies`
// complete inbox messages of `mail`, made by converting the same source
// `copies` times into an empty inbox, and nothing else but the sidecar
// folder. Each is a regular file holding the text, typed "text/x-email",
// with exactly the attributes the values call for, named
// "<display name>_<when>", the times counting up by one from the first.
// Returns "" when every promise holds, otherwise which one broke first
// ('inbox file "<name>": <what>').
std::string CheckInbox(const std::string& inbox, const ExpectedMail& mail, int copies);

// Deletes the inbox files as a user would with rm, leaving whatever the
// platform keeps beside them (the sidecar folder) in place. Says why on
// standard error and aborts when one cannot be deleted.
void RemoveInboxFiles(const std::string& inbox);

// Removes everything inside the folder, leaving it empty; says why on
// standard error and aborts when something cannot be removed.
void EmptyFolder(const std::string& folder);

#endif  // FUZZ_INBOX_CHECK_H
