// SPDX-License-Identifier: MIT
// What a new inbox message passes once the add-on has made it whole and
// before it gets its name, as the run's options ask (--skip-known,
// --keep-flags; host/known/ArrivalCheck.h). The outcome recorder asks it
// and keeps its answer among the item's outcome.
#ifndef HOST_REPORT_NEW_FILE_CHECK_H
#define HOST_REPORT_NEW_FILE_CHECK_H

#include "platform/Node.h"
#include "platform/RunWatcher.h"
#include "platform/SupportDefs.h"

class NewFileCheck {
 public:
  struct Verdict {
    WholeFile file = WholeFile::kName;
    bool alreadyInInbox = false;  // left unnamed, its text being known
    status_t failure = B_OK;      // left unnamed, what the check set not stored
  };

  virtual ~NewFileCheck() = default;
  // The new file of the item in hand, open as `fd`, is whole; the check may
  // set attributes through `file`.
  virtual Verdict Check(BNode& file, int fd) = 0;
  // That file was given its name.
  virtual void Named() = 0;
  // That file waits, as `ticket`, to be flushed and named with others
  // (Delivery.h); what becomes of it is told later.
  virtual void Waiting(uint64 ticket) = 0;
  // The file that waited as `ticket` was given its name (`named`), or given
  // up.
  virtual void WaitingSettled(uint64 ticket, bool named) = 0;
};

#endif  // HOST_REPORT_NEW_FILE_CHECK_H
