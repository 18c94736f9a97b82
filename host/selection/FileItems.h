// SPDX-License-Identifier: MIT
// Producers of the items of single messages: a file as it is, a file
// given CR LF line ends, the message on standard input.
#ifndef HOST_FILE_ITEMS_H
#define HOST_FILE_ITEMS_H

#include <memory>
#include <string>

#include "host/selection/HintScan.h"
#include "host/selection/InputFile.h"
#include "host/selection/ItemReading.h"
#include "host/selection/MessageCopy.h"
#include "host/selection/PathClassifier.h"
#include "host/selection/SelectionItem.h"

// The node at the path, handed by its path: one item. A path the host
// cannot read (not there, a folder, a pipe, a device) goes so: the
// add-on's own attempt gives the report its reason, in the same words as
// for any file.
class AsItIs : public ItemSource {
 public:
  AsItIs(std::string path, int64_t size) : path_(std::move(path)), size_(size) {}
  Streamed<SelectionItem> NextItem() override;

 private:
  std::string path_;
  int64_t size_;
  bool given_ = false;
};

// A regular file of the selection that is not an mbox, opened: one item.
// Without --crlf the file is handed by its path, its first line looked at
// for the hints; with --crlf a file with line feeds but no carriage return
// is handed as a copy with CR LF line ends.
//
// A file found in a folder under -r, and in the desktop mode every file,
// is looked at first: one whose first line is neither a header line nor
// an mbox envelope line (a README, a picture, an empty file) is no mail,
// and left out as a refused item.
class FileItems : public ItemSource {
 public:
  // `source` is a Source::Kind::kFile.
  FileItems(Source source, ItemReading reading);
  Streamed<SelectionItem> NextItem() override;

 private:
  // Whether the file is to pass the first-line test of mail.
  bool MustLookLikeMail() const;
  // The copy, the file by its path after all (it holds carriage
  // returns), or a refusal.
  SelectionItem CopyWithCrLf(InputFile& reader);

  Source source_;
  ItemReading reading_;
  MessageCopy copy_;
  bool given_ = false;
};

// The one message on standard input ("-"), as a copy: with --crlf by its
// rule, otherwise as it is. In the desktop mode it passes the first-line
// test of mail too.
class StandardInputMessage : public ItemSource {
 public:
  StandardInputMessage(std::unique_ptr<InputFile> reader, ItemReading reading);
  Streamed<SelectionItem> NextItem() override;

 private:
  // The copy, or a refusal.
  SelectionItem Copy();

  std::unique_ptr<InputFile> reader_;
  ItemReading reading_;
  MessageCopy copy_;
  bool given_ = false;
};

// The words for a text over the largest size, `when` it is (" once given
// CR LF line ends").
std::string TooLargeReason(const ReadingOptions& options, const char* when = "");

// The words for a memory file for the add-on that could not be made or
// filled, with the cause.
std::string CopyFailure(status_t status);

#endif  // HOST_FILE_ITEMS_H
