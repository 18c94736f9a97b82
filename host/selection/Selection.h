// SPDX-License-Identifier: MIT
// The selection the host hands the add-on: the paths the user gave, read
// as mail, made item by item as the add-on asks for them, so that a
// selection of any length is never held whole.
#ifndef HOST_SELECTION_H
#define HOST_SELECTION_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Done.h"
#include "host/report/Console.h"
#include "host/report/RunTally.h"
#include "host/selection/PathClassifier.h"
#include "host/selection/PathSource.h"
#include "host/selection/ReadingOptions.h"
#include "host/selection/SelectionItem.h"

class Selection {
 public:
  // Reads the paths as `options` say, each looked at by `classifier`;
  // what the sources meet goes to `remarks` and `tally` (the run's
  // output's), which outlive the selection.
  Selection(const ReadingOptions& options, std::unique_ptr<PathClassifier> classifier,
            Remarks& remarks, RunTally& tally);
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  // Appends the paths of `paths`: their items come after those before.
  void AddPaths(std::unique_ptr<PathSource> paths);
  // The next item in `*item`. False after the last, or when a source
  // failed: Reading() then says why and the selection ends there.
  [[nodiscard]] bool Next(SelectionItem* item);
  // Whether the selection has no item at all; reads one item ahead.
  [[nodiscard]] bool IsEmpty();
  // The number of items in all, when every source knows its count.
  std::optional<int64_t> Total() const;
  // Done while every source could be read as far as asked; otherwise why
  // the selection ended early.
  const Done& Reading() const { return reading_; }
  // A path, or a list, was a file the trace of the run is written to.
  bool TraceMetAsSource() const { return classifier_->TraceMetAsSource(); }
  // The files the trace goes to, which no path may be.
  TraceFiles& GuardedTraceFiles() { return classifier_->GuardedTraceFiles(); }

 private:
  [[nodiscard]] bool Fetch(SelectionItem* item);

  const ReadingOptions options_;
  std::unique_ptr<PathClassifier> classifier_;
  Remarks& remarks_;
  RunTally& tally_;
  // The read buffer; one item source at a time uses it.
  std::vector<char> buffer_ = std::vector<char>(256 * 1024);
  std::vector<std::unique_ptr<ItemSource>> sources_;
  size_t current_ = 0;
  std::optional<SelectionItem> ahead_;
  Done reading_;
};

#endif  // HOST_SELECTION_H
