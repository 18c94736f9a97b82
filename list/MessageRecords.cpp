// SPDX-License-Identifier: MIT
#include "list/MessageRecords.h"

#include <algorithm>
#include <cctype>

namespace {

// -1, 0 or 1 as `a` sorts before, with or after `b`, ASCII letter case
// ignored.
int CompareIgnoringCase(std::string_view a, std::string_view b) {
  // The first differing letter decides; if there is none, the shorter text comes first, "ab"
  // before "abc".
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // The cast matters for bytes above 127: tolower is undefined for negative values other than
    // EOF.
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// Records hold offsets, not pointers, because the buffer may move as it grows. A text longer than
// a uint32_t can count is cut.
MessageRecords::TextSpan MessageRecords::Keep(std::string_view text) {
  TextSpan span;
  span.offset = texts_.size();
  span.length = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
  texts_.append(text.data(), span.length);
  return span;
}

void MessageRecords::Add(uint32_t folder, std::string_view name, off_t size,
                         const MessageSummary& summary, SortKey key, bool matched) {
  Record record{};
  record.size = size;
  record.when = summary.when;
  record.folder = folder;
  record.hasWhen = summary.hasWhen;
  record.hasAttachment = summary.hasAttachment;
  record.matched = matched;
  // Must stay the first Keep of a record: Truncate takes the name's offset as the start of the
  // record's texts.
  record.name = Keep(name);
  // A text that is not kept leaves its span at length 0, which reads back as empty.
  const bool line = kept_ != KeptTexts::kSortKeyOnly;
  if (line) record.status = Keep(summary.status);
  if (line || key == SortKey::kFrom) record.sender = Keep(summary.sender);
  if (line || key == SortKey::kSubject) record.subject = Keep(summary.subject);
  if (kept_ == KeptTexts::kThread) {
    record.messageId = Keep(summary.messageId);
    record.inReplyTo = Keep(summary.inReplyTo);
    record.references = Keep(summary.references);
  }
  records_.push_back(record);
}

// Relies on records standing in the order they were added, so it must not follow Sort. With names
// at offsets 0, 40 and 90, Truncate(1) cuts the buffer at 40 and leaves the first record whole.
void MessageRecords::Truncate(size_t count) {
  if (count >= records_.size()) return;
  // The name is the first text each record keeps.
  texts_.resize(records_[count].name.offset);
  records_.resize(count);
}

// `names` must be in byte order, as the binary search compares that way.
void MessageRecords::Forget(size_t first, uint32_t folder, const std::vector<std::string>& names) {
  if (first >= records_.size() || names.empty()) return;
  // The texts of the records forgotten stay in the buffer, in their place,
  // so that Truncate still finds every kept record's texts after its name.
  const auto named = [&](const Record& record) {
    return record.folder == folder &&
           std::binary_search(names.begin(), names.end(), Text(record.name));
  };
  records_.erase(
      std::remove_if(records_.begin() + static_cast<std::ptrdiff_t>(first), records_.end(), named),
      records_.end());
}

// Keys that leave `order` at 0, and ties, go on to time, name and folder, so two records compare
// equal only if they agree in all of these.
bool MessageRecords::Before(const Record& a, const Record& b, SortKey key) const {
  int order = 0;
  if (key == SortKey::kFrom) order = CompareIgnoringCase(Text(a.sender), Text(b.sender));
  if (key == SortKey::kSubject) order = CompareIgnoringCase(Text(a.subject), Text(b.subject));
  if (key == SortKey::kSize && a.size != b.size) order = a.size < b.size ? -1 : 1;
  if (key == SortKey::kName) order = Text(a.name).compare(Text(b.name));
  if (order != 0) return order < 0;
  // A message without a time comes before all that have one.
  if (a.hasWhen != b.hasWhen) return !a.hasWhen;
  if (a.when != b.when) return a.when < b.when;
  order = Text(a.name).compare(Text(b.name));
  if (order != 0) return order < 0;
  return a.folder < b.folder;
}

void MessageRecords::Sort(SortKey key, bool reverse) {
  // Reversing swaps the arguments; negating the result would put equal records before each other,
  // which std::sort does not allow.
  std::sort(records_.begin(), records_.end(), [&](const Record& a, const Record& b) {
    return reverse ? Before(b, a, key) : Before(a, b, key);
  });
}

// `index` is not checked and must be below Count(). The texts are views into the buffer, so a
// later Add may invalidate them.
LineFields MessageRecords::Line(size_t index) const {
  const Record& record = records_[index];
  LineFields fields;
  fields.status = Text(record.status);
  fields.hasWhen = record.hasWhen;
  fields.when = record.when;
  fields.sender = Text(record.sender);
  fields.subject = Text(record.subject);
  fields.hasAttachment = record.hasAttachment;
  return fields;
}

// The ids are empty unless the records were made with KeptTexts::kThread; the views last as long
// as those of Line.
ThreadIds MessageRecords::Ids(size_t index) const {
  const Record& record = records_[index];
  return {Text(record.messageId), Text(record.inReplyTo), Text(record.references)};
}
