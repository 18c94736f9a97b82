// SPDX-License-Identifier: MIT
// What a listing keeps of each message until all are read and sorted:
// a record of fixed size, its texts packed one after another in one
// buffer, only those that the output or the order needs.
#ifndef LIST_MESSAGE_RECORDS_H
#define LIST_MESSAGE_RECORDS_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "index/MessageSummary.h"
#include "list/ListOptions.h"
#include "list/MessageLine.h"

// Which texts the records keep: the name and the time always; for threads
// the line's and the ids that join messages.
enum class KeptTexts { kSortKeyOnly, kLine, kThread };

// The ids by which a message joins its thread.
struct ThreadIds {
  std::string_view messageId;
  std::string_view inReplyTo;
  std::string_view references;
};

class MessageRecords {
 public:
  explicit MessageRecords(KeptTexts kept) : kept_(kept) {}

  // Keeps the message `name` of folder number `folder`; `matched`: the
  // query matched it (with threads, others are kept too).
  void Add(uint32_t folder, std::string_view name, off_t size, const MessageSummary& summary,
           SortKey key, bool matched = true);
  // Puts the records in the order of `key`, ties broken by time, then by
  // name and folder; `reverse` turns the whole order round.
  void Sort(SortKey key, bool reverse);

  size_t Count() const { return records_.size(); }
  // Forgets the records from number `count` on, as if they were never added.
  void Truncate(size_t count);
  // Forgets the records from number `first` on of folder `folder` whose
  // names are among `names` (sorted), keeping the others in their order.
  void Forget(size_t first, uint32_t folder, const std::vector<std::string>& names);
  uint32_t Folder(size_t index) const { return records_[index].folder; }
  std::string_view Name(size_t index) const { return Text(records_[index].name); }
  // The fields of the line; the texts not kept are empty.
  LineFields Line(size_t index) const;
  bool Matched(size_t index) const { return records_[index].matched; }
  ThreadIds Ids(size_t index) const;

 private:
  struct TextSpan {
    uint64_t offset = 0;
    uint32_t length = 0;
  };
  struct Record {
    int64_t size;
    int32_t when;
    uint32_t folder;
    bool hasWhen;
    bool hasAttachment;
    bool matched;
    TextSpan name, status, sender, subject, messageId, inReplyTo, references;
  };

  TextSpan Keep(std::string_view text);
  std::string_view Text(TextSpan span) const { return {texts_.data() + span.offset, span.length}; }
  bool Before(const Record& a, const Record& b, SortKey key) const;

  KeptTexts kept_;
  std::vector<Record> records_;
  std::string texts_;
};

#endif  // LIST_MESSAGE_RECORDS_H
