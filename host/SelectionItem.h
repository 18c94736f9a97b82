// The items of a selection as the host makes them for the add-on, one at
// a time, and what it says about the sources it makes them from.
#ifndef HOST_SELECTION_ITEM_H
#define HOST_SELECTION_ITEM_H

#include <cstdint>
#include <string>

#include "Entry.h"

// One entry of the selection.
struct SelectionItem {
  entry_ref ref;      // what the add-on is handed: the file, or a copy made for it
  std::string label;  // how the user knows it: the path given, "PATH, message N"
  int64_t bytes = 0;  // the size of what the add-on will read; -1 when not known
  // How much of the item's source (a file, an mbox, standard input) has
  // been read once the item was made, and the source's whole size (-1 when
  // not known, as for standard input): the share of an mbox done.
  int64_t sourceRead = 0;
  int64_t sourceSize = -1;
};

// Makes items one by one, in the order of the selection.
class ItemProducer {
 public:
  virtual ~ItemProducer() = default;
  // Makes the next item into `*item` and returns true, or returns false
  // when there is none left. The item made before is let go first: its
  // copy, if it had one, can no longer be opened. A source that gives no
  // item is told to the notices and passed over.
  virtual bool Next(SelectionItem* item) = 0;
};

// Where the host says what it found in the sources it read itself.
class SourceNotices {
 public:
  virtual ~SourceNotices() = default;
  // The source, or a message of it, is not handed to the add-on.
  virtual void Refused(const std::string& label, const std::string& reason) = 0;
  // Something the user should know about a source that is handed all the
  // same.
  virtual void Remark(const std::string& label, const std::string& remark) = 0;
};

// Notices as lines on standard error: "inbox-import: LABEL: TEXT".
class StandardErrorNotices : public SourceNotices {
 public:
  void Refused(const std::string& label, const std::string& reason) override;
  void Remark(const std::string& label, const std::string& remark) override;
};

#endif  // HOST_SELECTION_ITEM_H
