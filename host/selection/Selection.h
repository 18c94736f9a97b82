// SPDX-License-Identifier: MIT
// The selection the host hands the add-on, made item by item as the add-on
// asks for it, so that a selection of any length is never held whole.
#ifndef HOST_SELECTION_H
#define HOST_SELECTION_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Done.h"
#include "platform/Entry.h"

// One entry of the selection.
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

// Where items come from: the paths of the selection read as mail
// (MailSources), and within it one file, one mbox, standard input. Each
// source gives its items in order, once, made as they are asked for.
class ItemSource {
 public:
  enum class Next { kItem, kEnd, kFailed };
  virtual ~ItemSource() = default;
  // kItem with the next item in `*item`; kEnd after the last; kFailed with
  // the reason in `*error` when the source cannot go on. The item made
  // before is let go first: its copy, if it had one, can no longer be
  // opened. A message or file the host refuses is an item too, with its
  // `refusal` set.
  [[nodiscard]] virtual Next NextItem(SelectionItem* item, std::string* error) = 0;
  // How many items it gives in all, when that is known without holding
  // them; nullopt for a stream.
  virtual std::optional<int64_t> Count() const { return std::nullopt; }
};

// Fills `*item` as one the host refused: named `label`, not handed on.
inline void RefuseItem(const std::string& label, const std::string& reason, SelectionItem* item) {
  *item = SelectionItem();
  item->label = label;
  item->refusal = reason;
}

class Selection {
 public:
  // Appends a source: its items come after those of the sources before.
  void Add(std::unique_ptr<ItemSource> source);
  // The next item in `*item`. False after the last, or when a source
  // failed: Reading() then says why and the selection ends there.
  [[nodiscard]] bool Next(SelectionItem* item);
  // Whether the selection has no item at all; reads one item ahead.
  [[nodiscard]] bool IsEmpty();
  // The number of items in all, when every source knows its count.
  std::optional<int64_t> Total() const;
  // Why the selection ended early; "" when it did not.
  // Done while every source could be read as far as asked; otherwise why
  // the selection ended early.
  const Done& Reading() const { return reading_; }

 private:
  [[nodiscard]] bool Fetch(SelectionItem* item);

  std::vector<std::unique_ptr<ItemSource>> sources_;
  size_t current_ = 0;
  std::optional<SelectionItem> ahead_;
  Done reading_;
};

#endif  // HOST_SELECTION_H
