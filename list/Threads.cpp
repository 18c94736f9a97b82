// SPDX-License-Identifier: MIT
#include "list/Threads.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>

namespace {

// Sets that are joined, each known by one of its members.
class Joined {
 public:
  // The new node is its own parent, which marks it as the root of a set of one. Numbers are given
  // in order from 0.
  size_t Add() {
    parent_.push_back(parent_.size());
    return parent_.size() - 1;
  }
  // On the way up, each node visited is hung on its grandparent, which keeps later walks short.
  size_t Root(size_t node) {
    while (parent_[node] != node) node = parent_[node] = parent_[parent_[node]];
    return node;
  }
  void Join(size_t a, size_t b) {
    a = Root(a);
    b = Root(b);
    // The lower number becomes the root, so parents have lower numbers than their children and no
    // cycle can arise.
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<size_t> parent_;
};

// The node of the id, made when it is new.
size_t NodeOf(std::string_view id, std::unordered_map<std::string_view, size_t>* ids,
              Joined* joined) {
  const auto found = ids->find(id);
  if (found != ids->end()) return found->second;
  const size_t node = joined->Add();
  // The map keeps a view, not a copy, so the characters of the id must outlast the map.
  ids->emplace(id, node);
  return node;
}

void JoinIds(size_t message, std::string_view list,
             std::unordered_map<std::string_view, size_t>* ids, Joined* joined) {
  size_t at = 0;
  while (at < list.size()) {
    // The last id has no space after it and ends with the list. Two spaces in a row give an empty
    // piece, which is skipped: "a  b" joins a and b.
    const size_t end = std::min(list.find(' ', at), list.size());
    if (end > at) joined->Join(message, NodeOf(list.substr(at, end - at), ids, joined));
    at = end + 1;
  }
}

// Messages without a time come first. The row number settles ties, so the order is the same on
// each run although std::sort does not keep equal elements in place.
bool Earlier(const MessageRecords& records, size_t a, size_t b) {
  const LineFields x = records.Line(a), y = records.Line(b);
  if (x.hasWhen != y.hasWhen) return !x.hasWhen;
  if (x.when != y.when) return x.when < y.when;
  return a < b;
}

}  // namespace

std::vector<Thread> GroupThreads(const MessageRecords& records) {
  Joined joined;
  std::unordered_map<std::string_view, size_t> ids;
  // Must be done before the first id is added: message i is then node i, and the ids get the
  // numbers from Count() on.
  for (size_t i = 0; i < records.Count(); ++i) joined.Add();
  for (size_t i = 0; i < records.Count(); ++i) {
    const ThreadIds message = records.Ids(i);
    // Without the check, all messages that lack an id would fall into one thread.
    if (!message.messageId.empty()) joined.Join(i, NodeOf(message.messageId, &ids, &joined));
    JoinIds(i, message.inReplyTo, &ids, &joined);
    // Two replies that name the same id meet in its node, even if no message in the records has
    // that id.
    JoinIds(i, message.references, &ids, &joined);
  }
  std::vector<size_t> order(records.Count());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return Earlier(records, a, b); });
  // Taken oldest message first, the threads come out oldest first.
  std::vector<Thread> threads;
  std::unordered_map<size_t, size_t> threadOf;
  for (const size_t message : order) {
    const size_t root = joined.Root(message);
    // When the root is new, `made` is true and the stored index is that of the thread added on the
    // next line.
    auto [at, made] = threadOf.emplace(root, threads.size());
    if (made) threads.emplace_back();
    Thread& thread = threads[at->second];
    const LineFields line = records.Line(message);
    if (line.hasWhen) {
      // Messages with a time come in ascending order, so the first sets `oldest` and each later
      // one moves `newest` on.
      if (!thread.hasWhen) thread.oldest = line.when;
      thread.hasWhen = true;
      thread.newest = line.when;
    }
    // One matching message is enough to mark the whole thread.
    thread.matched = thread.matched || records.Matched(message);
    thread.messages.push_back(message);
  }
  return threads;
}
