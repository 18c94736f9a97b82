// SPDX-License-Identifier: MIT
#include "host/selection/PathSource.h"

#include <utility>

#include "host/selection/FileList.h"

namespace {

class ArgumentPaths : public PathSource {
 public:
  explicit ArgumentPaths(std::vector<std::string> paths) : paths_(std::move(paths)) {}

  Next NextPath(std::string* path, std::string*) override {
    if (next_ == paths_.size()) return Next::kEnd;
    *path = std::move(paths_[next_++]);
    return Next::kPath;
  }
  std::optional<int64_t> Count() const override { return static_cast<int64_t>(paths_.size()); }

 private:
  std::vector<std::string> paths_;
  size_t next_ = 0;
};

class ListedPathSource : public PathSource {
 public:
  ListedPathSource(std::unique_ptr<FileList> list, std::optional<int64_t> count)
      : list_(std::move(list)), count_(count) {}

  Next NextPath(std::string* path, std::string* error) override {
    switch (list_->Next(path, error)) {
      case FileList::Read::kItem:
        return Next::kPath;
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

std::unique_ptr<PathSource> PathArguments(std::vector<std::string> paths) {
  return std::make_unique<ArgumentPaths>(std::move(paths));
}

Made<std::unique_ptr<PathSource>> ListedPaths(const std::string& list, char separator) {
  Made<std::unique_ptr<FileList>> opened = FileList::Open(list, separator);
  if (!opened.Ok()) return Done::Not(opened.Why());
  Made<std::optional<int64_t>> count = opened.Value()->CountItems();
  if (!count.Ok()) return Done::Not(count.Why());
  return std::unique_ptr<PathSource>(
      std::make_unique<ListedPathSource>(opened.Take(), count.Value()));
}
