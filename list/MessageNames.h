// SPDX-License-Identifier: MIT
// Which entries of a mail folder may be messages, for every way of
// listing it alike.
#ifndef LIST_MESSAGE_NAMES_H
#define LIST_MESSAGE_NAMES_H

#include <string_view>

// Hidden names are no messages: the sidecar folder, files being written.
inline bool MayBeMessageName(std::string_view name) { return !name.empty() && name[0] != '.'; }

#endif  // LIST_MESSAGE_NAMES_H
