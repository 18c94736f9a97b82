// SPDX-License-Identifier: MIT
// What the host does to each new inbox message once the add-on has made it
// whole and before it gets its name, as the options ask: a message whose
// text is already in the inbox is left out (--skip-known, and always in
// the desktop mode), and "MAIL:status" takes the flags its source kept
// (--keep-flags).
#ifndef HOST_KNOWN_ARRIVAL_CHECK_H
#define HOST_KNOWN_ARRIVAL_CHECK_H

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "host/known/KnownTexts.h"
#include "host/report/NewFileCheck.h"
#include "host/selection/Selection.h"
#include "platform/Node.h"
#include "platform/RunWatcher.h"
#include "platform/SupportDefs.h"

class ArrivalCheck : public NewFileCheck {
 public:
  // `known` null: nothing is left out.
  ArrivalCheck(std::unique_ptr<KnownTexts> known, bool keepFlags)
      : known_(std::move(known)), keepFlags_(keepFlags) {}

  // The add-on is handed `item`: the file it makes next is that item's.
  void BeginItem(const SelectionItem& item);
  // The same verdict holds however often it is asked for one item (a name
  // taken meanwhile is followed by another try).
  Verdict Check(BNode& file, int fd) override;
  // Its text is in the inbox now.
  void Named() override;
  // While it waits its text counts as in the inbox already, so that an
  // equal message after it in the same batch is left out too.
  void Waiting(uint64 ticket) override;
  void WaitingSettled(uint64 ticket, bool named) override;

 private:
  Verdict Decide(BNode& file, int fd);
  [[nodiscard]] status_t KeepFlags(BNode& file, int fd) const;

  std::unique_ptr<KnownTexts> known_;
  bool keepFlags_;
  // Of the item in hand.
  std::string label_;
  bool mboxMessage_ = false;
  std::optional<Verdict> verdict_;
  std::optional<TextDigest> digest_;
  // The texts of the files that wait to be named, by their tickets, and
  // their hashes counted.
  std::unordered_map<uint64, TextDigest> waiting_;
  std::unordered_multiset<std::string> waitingTexts_;
};

#endif  // HOST_KNOWN_ARRIVAL_CHECK_H
