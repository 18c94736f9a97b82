// SPDX-License-Identifier: MIT
// What one walk over a selection learns of the inbox file names: the ones
// it found taken, and the ones it took itself once a name of the same
// display name had been found taken. A name known taken is passed over
// without asking the file system again, so that many messages of one
// display name and one time cost time linear in their number. A name that
// someone else frees during the walk therefore stays passed over; a name
// another program takes meanwhile is still refused by the file system
// when the file is named.
#ifndef ADDON_TAKEN_NAMES_H
#define ADDON_TAKEN_NAMES_H

#include <iterator>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/String.h"
#include "platform/SupportDefs.h"

class TakenNames {
 public:
  TakenNames() = default;
  TakenNames(const TakenNames&) = delete;
  TakenNames& operator=(const TakenNames&) = delete;

  // Lets go of everything known: a new walk starts knowing nothing.
  void Forget() { taken_.clear(); }

  // The first time at or after `when`, counting on as NextSecond does,
  // whose name is not known taken for the display name.
  int32 FirstNotKnownTaken(const BString& name, int32 when) const;
  // The name of `name` and `when` was found taken.
  void MarkTaken(const BString& name, int32 when);
  // The walk took the name itself. Remembered only for a display name
  // with a taken name already known: others cost no memory.
  void MarkTakenByThisRun(const BString& name, int32 when);

 private:
  // Runs of consecutive taken times: first time to last.
  using Runs = std::map<int32, int32>;

  std::unordered_map<std::string, Runs> taken_;
};

// The next second, wrapping past the largest 32-bit time to the smallest
// as 32-bit machine arithmetic does.
inline int32 NextSecond(int32 when) { return when == INT32_MAX ? INT32_MIN : when + 1; }

#endif  // ADDON_TAKEN_NAMES_H
