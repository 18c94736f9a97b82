// SPDX-License-Identifier: MIT
// The paths of a selection read as mail the way the command line asks:
// folders walked with -r, mboxes cut into their messages with --mbox (or,
// in the desktop mode, by their first line), standard input read for "-",
// files with line feeds only given CR LF with --crlf. Each path is looked
// at once (PathClassifier) and its items come in its place, made one by
// one as the add-on asks for them.
#ifndef HOST_MAIL_SOURCES_H
#define HOST_MAIL_SOURCES_H

#include <memory>
#include <optional>
#include <string>

#include "host/selection/FolderWalk.h"
#include "host/selection/ItemReading.h"
#include "host/selection/PathClassifier.h"
#include "host/selection/PathSource.h"
#include "host/selection/SelectionItem.h"

class MailSources : public ItemSource {
 public:
  // `paths` gives the paths as the user gave them (the FILE arguments, a
  // list), which label their items. `classifier` and `reading` are shared
  // by all the sources of one selection and outlive them.
  MailSources(std::unique_ptr<PathSource> paths, PathClassifier& classifier, ItemReading reading);

  Streamed<SelectionItem> NextItem() override;
  // One item a path, as the paths count, unless an mbox or a folder walk
  // may give any number.
  std::optional<int64_t> Count() const override;

 private:
  // The items of the next path of the selection, folders walked (a folder
  // that could not be read is one refused item).
  Streamed<std::unique_ptr<ItemSource>> NextFromPaths();
  // The items of one path: a file, an mbox, standard input.
  std::unique_ptr<ItemSource> ItemsOf(Source source);
  std::unique_ptr<ItemSource> StandardInputItems(Source source);
  std::unique_ptr<ItemSource> NotOpenedItems(const Source& source);

  std::unique_ptr<PathSource> paths_;
  PathClassifier& classifier_;
  ItemReading reading_;
  std::unique_ptr<FolderWalk> walk_;
  std::unique_ptr<ItemSource> current_;  // the items of the path in hand
};

#endif  // HOST_MAIL_SOURCES_H
