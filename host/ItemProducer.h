// Makers of the items of one source the host reads itself: a file, an
// mbox, standard input.
#ifndef HOST_ITEM_PRODUCER_H
#define HOST_ITEM_PRODUCER_H

#include <string>

#include "Selection.h"

class ItemProducer {
 public:
  virtual ~ItemProducer() = default;
  // Makes the next item into `*item` and returns true, or returns false
  // when there is none left. The item made before is let go first: its
  // copy, if it had one, can no longer be opened. A message or source the
  // host refuses is an item too, with its `refusal` set.
  virtual bool Next(SelectionItem* item) = 0;
};

// Fills `*item` as one the host refused: named `label`, not handed on.
inline void RefuseItem(const std::string& label, const std::string& reason, SelectionItem* item) {
  *item = SelectionItem();
  item->label = label;
  item->refusal = reason;
}

#endif  // HOST_ITEM_PRODUCER_H
