// SPDX-License-Identifier: MIT
// The paths of a selection read as mail the way the command line asks:
// folders walked with -r, mboxes cut into their messages with --mbox,
// standard input read for "-", files with line feeds only given CR LF
// with --crlf. Each path's items come in its place, made one by one as
// the add-on asks for them.
#ifndef HOST_MAIL_SOURCES_H
#define HOST_MAIL_SOURCES_H

#include <memory>
#include <optional>
#include <string>

#include "host/selection/FileItems.h"
#include "host/selection/FolderWalk.h"
#include "host/selection/PathSource.h"
#include "host/selection/ReadingContext.h"
#include "host/selection/Selection.h"

class MailSources : public ItemSource {
 public:
  // `paths` gives the paths as the user gave them (the FILE arguments, a
  // list), which label their items. `context` is shared by
  // all the sources of one selection and outlives them.
  MailSources(std::unique_ptr<PathSource> paths, ReadingContext* context);

  Next NextItem(SelectionItem* item, std::string* error) override;
  // One item a path, as the paths count, unless an mbox or a folder walk
  // may give any number.
  std::optional<int64_t> Count() const override;

 private:
  enum class PathStep { kPath, kUnreadable, kEnd, kFailed };
  // The next path of the selection, folders walked.
  PathStep NextPath(std::string* path, std::string* reason, std::string* error);
  // The items of one path: a file, an mbox, standard input. `found` tells
  // whether the path was named or found under a folder walked with -r.
  std::unique_ptr<ItemSource> ItemsOf(const std::string& path, FileItems::Found found);

  std::unique_ptr<PathSource> paths_;
  ReadingContext* context_;
  std::unique_ptr<FolderWalk> walk_;
  std::unique_ptr<ItemSource> current_;  // the items of the path in hand
};

#endif  // HOST_MAIL_SOURCES_H
