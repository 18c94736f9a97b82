// SPDX-License-Identifier: MIT
#include "host/selection/Selection.h"

#include <utility>

#include "host/selection/MailSources.h"

// Walks its item sources in the order they were added, one item at a time. Next and IsEmpty both
// draw on Fetch and share one slot for an item read ahead. The first failure stays in reading_ and
// stops all further fetching.
Selection::Selection(const ReadingOptions& options, std::unique_ptr<PathClassifier> classifier,
                     Remarks& remarks, RunTally& tally)
    : options_(options), classifier_(std::move(classifier)), remarks_(remarks), tally_(tally) {}

void Selection::AddPaths(std::unique_ptr<PathSource> paths) {
  sources_.push_back(std::make_unique<MailSources>(
      std::move(paths), *classifier_, ItemReading{options_, remarks_, tally_, buffer_}));
}

bool Selection::Fetch(SelectionItem* item) {
  while (reading_.Ok() && current_ < sources_.size()) {
    Streamed<SelectionItem> next = sources_[current_]->NextItem();
    if (next.IsItem()) {
      *item = next.Take();
      return true;
    }
    if (next.AtEnd())
      ++current_;
    else
      reading_ = Done::Not(next.Why());
  }
  return false;
}

bool Selection::Next(SelectionItem* item) {
  if (ahead_) {
    *item = std::move(*ahead_);
    ahead_.reset();
  } else if (!Fetch(item)) {
    return false;
  }
  return true;
}

bool Selection::IsEmpty() {
  if (ahead_) return false;
  SelectionItem item;
  // True also when a source fails before giving an item; Reading() tells the two cases apart.
  if (!Fetch(&item)) return true;
  ahead_ = std::move(item);
  return false;
}

std::optional<int64_t> Selection::Total() const {
  int64_t total = 0;
  for (const std::unique_ptr<ItemSource>& source : sources_) {
    const std::optional<int64_t> count = source->Count();
    // One unknown count makes the total unknown: 3 and nullopt give nullopt, not 3.
    if (!count) return std::nullopt;
    total += *count;
  }
  return total;
}
