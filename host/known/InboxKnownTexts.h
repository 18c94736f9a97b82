// SPDX-License-Identifier: MIT
// Where a run learns which texts its inbox holds.
#ifndef HOST_KNOWN_INBOX_KNOWN_TEXTS_H
#define HOST_KNOWN_INBOX_KNOWN_TEXTS_H

#include <memory>
#include <string>

#include "common/Done.h"
#include "host/known/KnownTexts.h"

// The texts of the inbox folder at `inboxFolder`. An index of the folder
// that is usable answers from its stored hashes; without one the message
// files themselves are read, as far as the questions need (InboxTexts).
// Not made when the folder cannot be read.
Made<std::unique_ptr<KnownTexts>> InboxKnownTexts(const std::string& inboxFolder);

#endif  // HOST_KNOWN_INBOX_KNOWN_TEXTS_H
