// SPDX-License-Identifier: MIT
// One entry of the selection the host hands the add-on, and the sources
// that make entries one at a time, as the add-on asks for them.
#ifndef HOST_SELECTION_SELECTION_ITEM_H
#define HOST_SELECTION_SELECTION_ITEM_H

#include <cstdint>
#include <optional>
#include <string>

#include "common/Done.h"
#include "platform/Entry.h"

struct SelectionItem {
  entry_ref ref;      // what the add-on is handed: the file, or a copy made
                      // for it ("/proc/self/fd/N")
  std::string label;  // how the report names it: the path as the user gave
                      // it, or a part of a file ("PATH, message N")
  int64_t size = -1;  // its bytes, for the progress line; -1 when not known
                      // yet: it is heard when the add-on opens the file
  // A message of an mbox: its number in it, counting from 1, and how much
  // of the mbox had been read once it was cut, of the mbox's whole size
  // (-1 when not known, as for standard input). 0 for a whole file.
  int64_t messageNumber = 0;
  int64_t sourceRead = 0;
  int64_t sourceSize = -1;
  // Not "": the host itself refused the item, for this reason, and it is
  // not handed to the add-on (not an mbox, an empty message, NUL bytes,
  // standard input closed, ...). The report names it as not converted.
  std::string refusal;
};

// An item the host refused: named `label`, not handed on.
inline SelectionItem RefusedItem(const std::string& label, const std::string& reason) {
  SelectionItem item;
  item.label = label;
  item.refusal = reason;
  return item;
}

// Where items come from: the paths of the selection read as mail
// (MailSources), and within it one file, one mbox, standard input. Each
// source gives its items in order, once, made as they are asked for.
class ItemSource {
 public:
  virtual ~ItemSource() = default;
  // The next item; the end after the last; or why the source cannot go
  // on. The item made before is let go first: its copy, if it had one, can
  // no longer be opened. A message or file the host refuses is an item
  // too, with its `refusal` set.
  virtual Streamed<SelectionItem> NextItem() = 0;
  // How many items it gives in all, when that is known without holding
  // them; nullopt for a stream.
  virtual std::optional<int64_t> Count() const { return std::nullopt; }
};

// One refused item: a source that gives no message at all.
class RefusedSource : public ItemSource {
 public:
  RefusedSource(std::string label, std::string reason)
      : label_(std::move(label)), reason_(std::move(reason)) {}
  Streamed<SelectionItem> NextItem() override {
    if (given_) return Streamed<SelectionItem>::End();
    given_ = true;
    return RefusedItem(label_, reason_);
  }

 private:
  std::string label_;
  std::string reason_;
  bool given_ = false;
};

#endif  // HOST_SELECTION_SELECTION_ITEM_H
