// SPDX-License-Identifier: MIT
// Where inbox-list keeps the index of each folder it lists: a cache, which
// may be deleted at any time and is made again on the next listing.
#ifndef INDEX_INDEX_LOCATION_H
#define INDEX_INDEX_LOCATION_H

#include <string>

#include "common/Done.h"

// ${XDG_CACHE_HOME:-$HOME/.cache}/inbox-import; "" when neither variable
// gives an absolute folder.
std::string DefaultIndexFolder();

// The index file, inside `indexFolder`, of the mail folder whose resolved
// path is `folderKey`: "index-" and 16 hexadecimal digits of a hash of the
// path, ".sqlite". The file itself names its folder too, so that a file of
// another folder under the same name is told apart.
std::string IndexFileOf(const std::string& indexFolder, const std::string& folderKey);

// Makes `folder` and the folders above it that are missing, for the user
// alone, and checks that the index may be kept in it: `folder` is a
// folder, not a symbolic link to one, of the user's own, that neither its
// group nor others may write (else another user could read the index, or
// put one of their own in its place). Done, or why not.
Done PrepareIndexFolder(const std::string& folder);

// Makes the index file `file` (of a folder PrepareIndexFolder accepted)
// for the user alone (0600), so that the database and the logs SQLite
// makes beside it, which take its mode, are the user's alone. A file that
// is there already must be a regular file of the user's own, not a
// symbolic link; it is made the user's alone. Done, or why not.
Done PrepareIndexFile(const std::string& file);

#endif  // INDEX_INDEX_LOCATION_H
