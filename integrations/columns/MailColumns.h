// SPDX-License-Identifier: MIT
// The texts of the file managers' mail columns for one file.
#ifndef INTEGRATIONS_MAIL_COLUMNS_H
#define INTEGRATIONS_MAIL_COLUMNS_H

#include <string>

// Each column's text followed by a NUL, in the order of enum InboxColumn.
using ColumnTexts = std::string;

// Reads the file at `path` through the platform's nodes, as inbox-list
// does: only a regular file, no link followed, no pipe opened, the
// sidecar's values only where the sidecar folder bears its owner's mark.
// True with the texts, each as inbox-list shows it, for a file that may be
// a mail message; false for anything else.
[[nodiscard]] bool ReadMailColumns(const std::string& path, ColumnTexts* texts);

#endif  // INTEGRATIONS_MAIL_COLUMNS_H
