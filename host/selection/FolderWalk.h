// SPDX-License-Identifier: MIT
// The regular files under a folder, for -r.
#ifndef HOST_FOLDER_WALK_H
#define HOST_FOLDER_WALK_H

#include <string>
#include <vector>

#include "common/Done.h"

// Walks the folder and its sub-folders and gives the paths of the regular
// files in them in the byte order of the paths. Names beginning with '.'
// are left out, and so is the "tmp" folder of a maildir (one beside "cur"
// and "new"), which holds messages still being delivered. Symbolic links
// are not followed. Only the listings of the folders on the way down to
// the current file are held.
class FolderWalk {
 public:
  // `root` is the folder as the user named it; the paths given begin
  // with it.
  explicit FolderWalk(const std::string& root);

  struct Found {
    std::string path;
    // Not "": `path` is a folder that could not be read (to its end), for
    // this reason; the walk goes on. "": `path` is the next file's.
    std::string unread;
  };
  // The next file, or folder not read; the end when the walk is over. The
  // walk never fails as a whole.
  Streamed<Found> Next();

 private:
  struct Listing {
    std::string path;
    // Sorted; a folder's name ends in '/', so that it sorts as the paths
    // under it do.
    std::vector<std::string> names;
    size_t next = 0;
  };
  // Lists the folder onto the stack; a failure is kept in `unread_`.
  void Enter(const std::string& path);

  std::vector<Listing> stack_;
  std::string unreadPath_;
  std::string unread_;  // why unreadPath_ could not be read; "" when it could
};

#endif  // HOST_FOLDER_WALK_H
