// SPDX-License-Identifier: MIT
// The messages of an mbox as items of the selection, cut from the stream
// one at a time.
#ifndef HOST_MBOX_ITEMS_H
#define HOST_MBOX_ITEMS_H

#include <memory>
#include <string>

#include "host/selection/InputFile.h"
#include "host/selection/ItemReading.h"
#include "host/selection/MboxSplitter.h"
#include "host/selection/MessageCopy.h"
#include "host/selection/SelectionItem.h"

// Each message becomes a copy with CR LF line ends by the rule of --crlf,
// made when its item is asked for and let go when the next one is: only
// the message being converted is held, whatever the size of the mbox. A
// message that is empty, holds NUL bytes or is over the size limit is a
// refused item, and so is a file that is no mbox; a read error ends the
// mbox there.
class MboxItems : public ItemSource {
 public:
  // `label` names the mbox in remarks and item labels.
  MboxItems(std::unique_ptr<InputFile> reader, std::string label, ItemReading reading);
  Streamed<SelectionItem> NextItem() override;

 private:
  // What ended the feeding: a step of the splitter, or a read error.
  struct Advance {
    MboxSplitter::Step step;
    status_t readError;
  };
  Advance FeedToMessageEnd();
  // The message just ended: its copy, or a refusal.
  SelectionItem TakeMessage();
  std::string MessageLabel() const;

  std::unique_ptr<InputFile> reader_;
  std::string label_;
  ItemReading reading_;
  MessageCopy copy_;
  MboxSplitter splitter_;
  size_t bufferAt_ = 0;  // the bytes of the read buffer not fed yet
  size_t bufferEnd_ = 0;
  bool atEnd_ = false;
  bool finished_ = false;
  bool lineEndsTold_ = false;
  int64_t consumed_ = 0;
};

#endif  // HOST_MBOX_ITEMS_H
