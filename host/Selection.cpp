/*
 * Joins path arguments and path lists into one sequence, read strictly forward. Sources are used
 * up in the order they were added: Fetch moves from one to the next, while Next and IsEmpty share
 * the single item that may have been fetched ahead. A failure is kept as text in error_ and ends
 * the sequence for good.
 */
#include "Selection.h"

#include <utility>

#include "FileList.h"

namespace {

SelectionItem PathItem(std::string path) {
  SelectionItem item;
  // Built before the path is moved into the label, after which its text can no longer be relied
  // on.
  item.ref = entry_ref(path.c_str());
  item.label = std::move(path);
  return item;
}

class ArgumentSource : public ItemSource {
 public:
  explicit ArgumentSource(std::vector<std::string> paths) : paths_(std::move(paths)) {}

  Next NextItem(SelectionItem* item, std::string*) override {
    if (next_ == paths_.size()) return Next::kEnd;
    *item = PathItem(std::move(paths_[next_++]));
    return Next::kItem;
  }
  // Handing out a path moves its text but keeps its slot, so this stays the full count: after 2 of
  // 3 paths it still says 3.
  std::optional<int64_t> Count() const override { return static_cast<int64_t>(paths_.size()); }

 private:
  std::vector<std::string> paths_;
  size_t next_ = 0;
};

class ListSource : public ItemSource {
 public:
  ListSource(std::unique_ptr<FileList> list, std::optional<int64_t> count)
      : list_(std::move(list)), count_(count) {}

  Next NextItem(SelectionItem* item, std::string* error) override {
    std::string path;
    switch (list_->Next(&path, error)) {
      case FileList::Read::kItem:
        *item = PathItem(std::move(path));
        return Next::kItem;
      case FileList::Read::kEnd:
        return Next::kEnd;
      case FileList::Read::kFailed:
        break;
    }
    return Next::kFailed;
  }
  std::optional<int64_t> Count() const override { return count_; }

 private:
  std::unique_ptr<FileList> list_;
  std::optional<int64_t> count_;
};

}  // namespace

std::unique_ptr<ItemSource> PathArguments(std::vector<std::string> paths) {
  return std::make_unique<ArgumentSource>(std::move(paths));
}

std::unique_ptr<ItemSource> ListedPaths(const std::string& list, char separator,
                                        std::string* error) {
  std::unique_ptr<FileList> opened = FileList::Open(list, separator, error);
  std::optional<int64_t> count;
  if (opened == nullptr || !opened->CountItems(&count, error)) return nullptr;
  return std::make_unique<ListSource>(std::move(opened), count);
}

void Selection::Add(std::unique_ptr<ItemSource> source) { sources_.push_back(std::move(source)); }

bool Selection::Fetch(SelectionItem* item) {
  while (error_.empty() && current_ < sources_.size()) {
    switch (sources_[current_]->NextItem(item, &error_)) {
      case ItemSource::Next::kItem:
        return true;
      case ItemSource::Next::kEnd:
        ++current_;
        break;
      case ItemSource::Next::kFailed:
        // error_ is also what stops the loop: left empty, it would have the failed source asked
        // again.
        if (error_.empty()) error_ = "the selection could not be read further";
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

// The item fetched to answer this is kept for Next, so asking loses nothing. A failed first fetch
// gives true as well; only error_ tells the two apart.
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
    // One source that cannot count makes the sum unknown, even if the others give 3 and 5.
    if (!count) return std::nullopt;
    total += *count;
  }
  return total;
}
