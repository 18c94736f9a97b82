// SPDX-License-Identifier: MIT
// Where inbox-list keeps the index of each folder it lists: a cache, which
// may be deleted at any time and is made again on the next listing.
#ifndef INDEX_INDEX_LOCATION_H
#define INDEX_INDEX_LOCATION_H

#include <string>

// ${XDG_CACHE_HOME:-$HOME/.cache}/inbox-import; "" when neither variable
// gives an absolute folder.
std::string DefaultIndexFolder();

// The index file, inside `indexFolder`, of the mail folder whose resolved
// path is `folderKey`: "index-" and 16 hexadecimal digits of a hash of the
// path, ".sqlite". The file itself names its folder too, so that a file of
// another folder under the same name is told apart.
std::string IndexFileOf(const std::string& indexFolder, const std::string& folderKey);

// Makes `folder` and the folders above it that are missing, for the user
// alone. 0, or the errno of the step that failed.
int MakeIndexFolder(const std::string& folder);

#endif  // INDEX_INDEX_LOCATION_H
