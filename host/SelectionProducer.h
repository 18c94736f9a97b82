// The whole selection of a run as items made one by one: the FILEs in the
// order given, folders walked with -r, mboxes cut into their messages,
// standard input read for "-".
#ifndef HOST_SELECTION_PRODUCER_H
#define HOST_SELECTION_PRODUCER_H

#include <memory>
#include <string>
#include <vector>

#include "FolderWalk.h"
#include "SelectionItem.h"
#include "SourceContext.h"

class SelectionProducer : public ItemProducer {
 public:
  // `files` as the user gave them ("-" for standard input);
  // `standardInputTaken` when standard input was read already (for a list
  // of files). The notices are kept for the producer's life.
  SelectionProducer(std::vector<std::string> files, const ReadingOptions& options,
                    bool standardInputTaken, SourceNotices* notices,
                    int64_t largestText = kLargestText);

  bool Next(SelectionItem* item) override;

  // What the sources handed so far looked like, for the hints.
  const HintCounts& Hints() const { return context_.hints; }

 private:
  // The next path of the selection, folders walked; false at the end.
  bool NextPath(std::string* path);
  std::unique_ptr<ItemProducer> ProducerFor(const std::string& path);

  SourceContext context_;
  std::vector<std::string> files_;
  size_t nextFile_ = 0;
  std::unique_ptr<FolderWalk> walk_;
  std::unique_ptr<ItemProducer> current_;
};

#endif  // HOST_SELECTION_PRODUCER_H
