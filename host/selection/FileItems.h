// SPDX-License-Identifier: MIT
// Producers of the items of single messages: a file as it is, a file
// given CR LF line ends, the message on standard input.
#ifndef HOST_FILE_ITEMS_H
#define HOST_FILE_ITEMS_H

#include <memory>
#include <string>

#include "host/selection/HintScan.h"
#include "host/selection/InputFile.h"
#include "host/selection/MessageCopy.h"
#include "host/selection/ReadingContext.h"
#include "host/selection/Selection.h"

// The file at the path, handed by its path: one item.
class AsItIs : public ItemSource {
 public:
  AsItIs(std::string path, int64_t size) : path_(std::move(path)), size_(size) {}
  Next NextItem(SelectionItem* item, std::string* error) override;

 private:
  std::string path_;
  int64_t size_;
  bool given_ = false;
};

// A FILE of the selection that is not an mbox: one item. Without --crlf
// the file is handed by its path, and read first as far as the hints
// need (HintScan: the first line at hand, often in the first block); with
// --crlf a file with line feeds but no
// carriage return is handed as a copy with CR LF line ends. A file the
// host cannot read, a folder, a pipe or a device is handed by its path:
// the add-on's own attempt gives the report its reason, in the same words
// as for any file.
//
// A file found in a folder under -r is looked at first: one whose first
// line is neither a header line nor an mbox envelope line (a README, a
// picture, an empty file) is no mail, and left out as a refused item.
class FileItems : public ItemSource {
 public:
  enum class Found {
    kNamed,     // named by the user, on the command line or in a list
    kInFolder,  // found under a folder walked with -r
  };
  FileItems(std::string path, ReadingContext* context, Found found = Found::kNamed);
  Next NextItem(SelectionItem* item, std::string* error) override;

 private:
  // Fills `*item` with a refusal and returns true for a file found in a
  // folder that is no mail. A file that cannot be read is handed as it
  // is, to be named with what the add-on meets.
  bool LeftOutAsNoMail(SelectionItem* item);
  // Fills `*item` and returns true for a file with no text to read: not
  // there, not a regular file (as `status` says), or empty.
  bool HandedWithoutText(status_t status, int64_t size, SelectionItem* item);
  void HandAsItIs(SelectionItem* item, int64_t size) const;
  // Reads the file for the hints only, and counts them.
  void Scan(InputFile& reader);
  // Fills `*item`: the copy, the file by its path after all (it holds
  // carriage returns), or a refusal.
  void CopyWithCrLf(InputFile& reader, SelectionItem* item);

  std::string path_;
  ReadingContext* context_;
  Found found_;
  MessageCopy copy_;
  bool given_ = false;
};

// The one message on standard input ("-"), as a copy: with --crlf by its
// rule, otherwise as it is.
class StandardInputMessage : public ItemSource {
 public:
  explicit StandardInputMessage(ReadingContext* context);
  Next NextItem(SelectionItem* item, std::string* error) override;

 private:
  // Fills `*item`: the copy, or a refusal.
  void Copy(InputFile& reader, SelectionItem* item);

  ReadingContext* context_;
  MessageCopy copy_;
  bool given_ = false;
};

// The label of standard input in remarks and reports.
extern const char kStandardInputLabel[];

// Opens standard input for the selection, once; null with the reason in
// `*refusal` when it cannot be read.
std::unique_ptr<InputFile> TakeStandardInput(ReadingContext* context, std::string* refusal);

// The words for a text over the largest size, `when` it is (" once given
// CR LF line ends").
std::string TooLargeReason(const ReadingContext& context, const char* when = "");

// The words for a memory file for the add-on that could not be made or
// filled, with the cause.
std::string CopyFailure(status_t status);

#endif  // HOST_FILE_ITEMS_H
