// Producers of the items of single messages: a file as it is, a file
// given CR LF line ends, the message on standard input.
#ifndef HOST_FILE_ITEMS_H
#define HOST_FILE_ITEMS_H

#include <memory>
#include <string>

#include "ItemProducer.h"
#include "MessageCopy.h"
#include "SourceContext.h"
#include "SourceReader.h"

// The file at the path, handed by its path: one item.
class AsItIs : public ItemProducer {
 public:
  AsItIs(std::string path, int64_t size) : path_(std::move(path)), size_(size) {}
  bool Next(SelectionItem* item) override;

 private:
  std::string path_;
  int64_t size_;
  bool given_ = false;
};

// A FILE of the selection that is not an mbox: one item. Without --crlf
// the file is handed by its path, and looked at for the hints; with
// --crlf a file with line feeds but no carriage return is handed as a copy
// with CR LF line ends. A file the host cannot read, a folder, a pipe or a
// device is handed by its path: the add-on's own attempt gives the report
// its reason, in the same words as for any file.
class FileItems : public ItemProducer {
 public:
  FileItems(std::string path, SourceContext* context);
  bool Next(SelectionItem* item) override;

 private:
  void HandAsItIs(SelectionItem* item, int64_t size) const;
  // Reads the file for the hints only.
  void Look(SourceReader& reader);
  // Fills `*item`: the copy, the file by its path after all (it holds
  // carriage returns), or a refusal.
  void CopyWithCrLf(SourceReader& reader, SelectionItem* item);

  std::string path_;
  SourceContext* context_;
  MessageCopy copy_;
  bool given_ = false;
};

// The one message on standard input ("-"), as a copy: with --crlf by its
// rule, otherwise as it is.
class StandardInputMessage : public ItemProducer {
 public:
  explicit StandardInputMessage(SourceContext* context);
  bool Next(SelectionItem* item) override;

 private:
  // Fills `*item`: the copy, or a refusal.
  void Copy(SourceReader& reader, SelectionItem* item);

  SourceContext* context_;
  MessageCopy copy_;
  bool given_ = false;
};

// The label of standard input in notices and reports.
extern const char kStandardInputLabel[];

// Opens standard input for the selection, once; null with the reason in
// `*refusal` when it cannot be read.
std::unique_ptr<SourceReader> TakeStandardInput(SourceContext* context, std::string* refusal);

// The words for a text over the largest size, `when` it is (" once given
// CR LF line ends").
std::string TooLargeReason(const SourceContext& context, const char* when = "");

// The words for a memory file for the add-on that could not be made or
// filled, with the cause.
std::string CopyFailure(status_t status);

#endif  // HOST_FILE_ITEMS_H
