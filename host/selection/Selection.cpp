// SPDX-License-Identifier: MIT
#include "host/selection/Selection.h"

#include <utility>

void Selection::Add(std::unique_ptr<ItemSource> source) { sources_.push_back(std::move(source)); }

bool Selection::Fetch(SelectionItem* item) {
  while (reading_.Ok() && current_ < sources_.size()) {
    std::string error;
    switch (sources_[current_]->NextItem(item, &error)) {
      case ItemSource::Next::kItem:
        return true;
      case ItemSource::Next::kEnd:
        ++current_;
        break;
      case ItemSource::Next::kFailed:
        reading_ = Done::Not(error.empty() ? "the selection could not be read further" : error);
        break;
    }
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
  if (!Fetch(&item)) return true;
  ahead_ = std::move(item);
  return false;
}

std::optional<int64_t> Selection::Total() const {
  int64_t total = 0;
  for (const std::unique_ptr<ItemSource>& source : sources_) {
    const std::optional<int64_t> count = source->Count();
    if (!count) return std::nullopt;
    total += *count;
  }
  return total;
}
