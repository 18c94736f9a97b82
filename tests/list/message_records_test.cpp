// SPDX-License-Identifier: MIT
// The records a listing keeps: which texts they hold, and their orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/MessageRecords.h"

namespace {

// Fills a MessageRecords from a small table, sorts it and reads it back as names with folder
// numbers. Records adds the rows in table order, and Order turns the sorted result into short
// strings such as "a1". The table holds equal times, sizes and texts that differ in letter case,
// so that ties have to be settled.
struct Kept {
  const char* name;
  uint32_t folder;
  off_t size;
  bool hasWhen;
  int32_t when;
  const char* sender;
  const char* subject;
};

const Kept kKept[] = {
    {"b", 0, 30, true, 100, "bob", "Zebra"}, {"a", 1, 10, true, 100, "Ann", "apple"},
    {"a", 0, 20, true, 50, "ann", "Apple"},  {"c", 0, 10, false, 0, "", "mango"},
    {"d", 0, 40, true, -5, "Bob", "zebra"},
};

MessageRecords Records(KeptTexts kept, SortKey key) {
  MessageRecords records(kept);
  for (const Kept& k : kKept) {
    MessageSummary summary;
    summary.hasWhen = k.hasWhen;
    summary.when = k.when;
    summary.sender = k.sender;
    summary.subject = k.subject;
    summary.status = "New";
    // The key is needed when adding, because records kept for sorting alone hold no more text than
    // that key calls for; sort by the same key later, or by one that needs no text.
    records.Add(k.folder, k.name, k.size, summary, key);
  }
  return records;
}

// Each record as name and folder, in the records' order.
std::vector<std::string> Order(const MessageRecords& records) {
  std::vector<std::string> order;
  for (size_t i = 0; i < records.Count(); ++i)
    order.push_back(std::string(records.Name(i)) + std::to_string(records.Folder(i)));
  return order;
}

struct OrderCase {
  SortKey key;
  bool reverse;
  std::vector<std::string> order;
};

// By sender, the empty one leads, then "ann" at 50 before "Ann" at 100, then "Bob" at -5 before
// "bob" at 100. Reversing turns the whole order round, ties included.
const OrderCase kOrderCases[] = {
    // No time first, then by time, then by name and folder.
    {SortKey::kWhen, false, {"c0", "d0", "a0", "a1", "b0"}},
    {SortKey::kWhen, true, {"b0", "a1", "a0", "d0", "c0"}},
    // Letter case ignored, ties by time.
    {SortKey::kFrom, false, {"c0", "a0", "a1", "d0", "b0"}},
    {SortKey::kSubject, false, {"a0", "a1", "c0", "d0", "b0"}},
    {SortKey::kSize, false, {"c0", "a1", "a0", "b0", "d0"}},
    {SortKey::kName, false, {"a0", "a1", "b0", "c0", "d0"}},
    {SortKey::kName, true, {"d0", "c0", "b0", "a1", "a0"}},
};

TEST(MessageRecords, SortsByEachKeyWithTiesByTimeThenName) {
  for (const OrderCase& c : kOrderCases) {
    // Dropping the display texts must not change the order, so both ways of keeping have to give
    // the same result.
    for (KeptTexts kept : {KeptTexts::kLine, KeptTexts::kSortKeyOnly}) {
      MessageRecords records = Records(kept, c.key);
      records.Sort(c.key, c.reverse);
      EXPECT_EQ(Order(records), c.order) << static_cast<int>(c.key) << " " << c.reverse;
    }
  }
}

TEST(MessageRecords, KeepsOnlyTheTextsTheyAreFor) {
  MessageRecords line = Records(KeptTexts::kLine, SortKey::kWhen);
  // Sorting by name puts the record of folder 0 first, since its time of 50 is earlier than the
  // other "a".
  line.Sort(SortKey::kName, false);
  const LineFields first = line.Line(0);
  EXPECT_EQ(first.status, "New");
  EXPECT_EQ(first.sender, "ann");
  EXPECT_EQ(first.subject, "Apple");
  EXPECT_EQ(first.when, 50);

  MessageRecords bare = Records(KeptTexts::kSortKeyOnly, SortKey::kWhen);
  bare.Sort(SortKey::kName, false);
  EXPECT_EQ(bare.Line(0).status, "");
  EXPECT_EQ(bare.Line(0).sender, "");
  EXPECT_EQ(bare.Line(0).subject, "");
  EXPECT_EQ(bare.Name(0), "a");
}

}  // namespace
