// SPDX-License-Identifier: MIT
#include "host/selection/PathSource.h"

#include <utility>

#include "host/selection/FileList.h"

namespace {

// Gives out the paths of a selection one at a time, from either of two sources behind one
// interface. Arguments are held whole and moved out as they are asked for, with "-" marked as
// standard input; a list is read through its FileList, one path per call. ListedPaths opens and
// counts its list before it returns a source, so a failure there comes before the first path.
class ArgumentPaths : public PathSource {
 public:
  explicit ArgumentPaths(std::vector<std::string> paths) : paths_(std::move(paths)) {}

  Streamed<SelectionPath> NextPath() override {
    if (next_ == paths_.size()) return Streamed<SelectionPath>::End();
    SelectionPath path{std::move(paths_[next_++]), SelectionPath::Origin::kNamed};
    if (path.path == "-") path.origin = SelectionPath::Origin::kStandardInput;
    return path;
  }
  // Stays right while paths are given out: NextPath empties the strings but never shortens the
  // vector.
  std::optional<int64_t> Count() const override { return static_cast<int64_t>(paths_.size()); }

 private:
  std::vector<std::string> paths_;
  size_t next_ = 0;
};

class ListedPathSource : public PathSource {
 public:
  ListedPathSource(std::unique_ptr<FileList> list, std::optional<int64_t> count)
      : list_(std::move(list)), count_(count) {}

  Streamed<SelectionPath> NextPath() override {
    Streamed<std::string> line = list_->Next();
    // Passed on with its reason, not as the end, so that a list cut short does not look complete.
    if (line.Failed()) return Done::Not(line.Why());
    if (line.AtEnd()) return Streamed<SelectionPath>::End();
    return SelectionPath{line.Take(), SelectionPath::Origin::kNamed};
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
