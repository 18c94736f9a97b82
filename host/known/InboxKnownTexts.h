// SPDX-License-Identifier: MIT
// Where a run learns which texts its inbox holds.
#ifndef HOST_KNOWN_INBOX_KNOWN_TEXTS_H
#define HOST_KNOWN_INBOX_KNOWN_TEXTS_H

#include <memory>
#include <string>

#include "common/Done.h"
#include "host/known/KnownTexts.h"

// The texts of the inbox folder at `inboxFolder` (its resolved path). The
// index inbox-list keeps of the folder, when there is one, answers from its
// stored hashes once brought up to date (IndexedTexts); the message files
// themselves answer, as far as the questions need, what it cannot, and
// everything when there is no index (InboxTexts). Not made when the folder
// cannot be read.
Made<std::unique_ptr<KnownTexts>> InboxKnownTexts(const std::string& inboxFolder);

#endif  // HOST_KNOWN_INBOX_KNOWN_TEXTS_H
