// Producers of the items of single messages: a file as it is, a file
// given CR LF line ends, the message on standard input.
#ifndef HOST_FILE_ITEMS_H
#define HOST_FILE_ITEMS_H

#include <memory>
#include <string>

#include "ItemProducer.h"
#include "MessageCopy.h"
#include "SourceContext.h"
#include "SourceLook.h"
#include "SourceReader.h"
#include "SourceReads.h"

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
// the file is handed by its path, and looked at for the hints through
// what the add-on reads of it: the host reads it itself only when the
// add-on did not read it far enough for the answers (it refused the file,
// or could not read it), once the add-on is done with it, that is when
// the producer is asked for the item after it. With --crlf a file with
// line feeds but no carriage return is handed as a copy with CR LF line
// ends. A file the host cannot read, a folder, a pipe or a device is
// handed by its path: the add-on's own attempt gives the report its
// reason, in the same words as for any file.
//
// A file found in a folder under -r is looked at first: one whose first
// line is neither a header line nor an mbox envelope line (a README, a
// picture, an empty file) is no mail, and left out as a refused item.
class FileItems : public ItemProducer, private SourceReads {
 public:
  enum class Found {
    kNamed,     // named by the user, on the command line or in a list
    kInFolder,  // found under a folder walked with -r
  };
  FileItems(std::string path, SourceContext* context, Found found = Found::kNamed);
  bool Next(SelectionItem* item) override;

 private:
  // Fills `*item` with a refusal and returns true for a file found in a
  // folder that is no mail. A file that cannot be read is handed as it
  // is, to be named with what the add-on meets.
  bool LeftOutAsNoMail(SelectionItem* item);
  void Read(const char* bytes, size_t size) override;
  // Fills `*item` and returns true for a file with no text to read: not
  // there, not a regular file (as `status` says), or empty.
  bool HandedWithoutText(status_t status, int64_t size, SelectionItem* item);
  void HandAsItIs(SelectionItem* item, int64_t size) const;
  // Hands the file by its path, its hints to come from the add-on's reads.
  void HandForItsReads(SelectionItem* item);
  // The hints of the file handed for its reads, once the add-on is done.
  void CountHintsOfReads();
  // Reads the file for the hints only.
  void Look(SourceReader& reader, SourceLook* look);
  // Fills `*item`: the copy, the file by its path after all (it holds
  // carriage returns), or a refusal.
  void CopyWithCrLf(SourceReader& reader, SelectionItem* item);

  std::string path_;
  SourceContext* context_;
  Found found_;
  MessageCopy copy_;
  bool given_ = false;
  // What the add-on read of the file handed for its reads, the file's size
  // when it was handed (-1 while none is looked at) and the bytes read.
  SourceLook look_;
  int64_t lookSize_ = -1;
  int64_t seen_ = 0;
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
