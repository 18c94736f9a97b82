// The regular files under a folder, for -r.
#ifndef HOST_FOLDER_WALK_H
#define HOST_FOLDER_WALK_H

#include <string>
#include <vector>

#include "SelectionItem.h"

// Walks the folder and its sub-folders and gives the paths of the regular
// files in them in the byte order of the paths. Names beginning with '.'
// are left out, and so is the "tmp" folder of a maildir (one beside "cur"
// and "new"), which holds messages still being delivered. Symbolic links
// are not followed. Only the listings of the folders on the way down to
// the current file are held.
class FolderWalk {
 public:
  // `root` is the folder as the user named it; the paths given begin
  // with it. A folder that cannot be read is told to the notices and
  // passed over.
  FolderWalk(const std::string& root, SourceNotices* notices);

  // The next file's path into `*path`; false when the walk is over.
  bool Next(std::string* path);

 private:
  struct Listing {
    std::string path;
    // Sorted; a folder's name ends in '/', so that it sorts as the paths
    // under it do.
    std::vector<std::string> names;
    size_t next = 0;
  };
  void Enter(const std::string& path);

  SourceNotices* notices_;
  std::vector<Listing> stack_;
};

#endif  // HOST_FOLDER_WALK_H
