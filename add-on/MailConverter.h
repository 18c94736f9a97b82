// SPDX-License-Identifier: MIT
// MailConverter turns plain-text mail messages into inbox messages: for
// each selected file, a new file in "/boot/home/mail/in" holding the text,
// with the header values as mail attributes and the type "text/x-email".
// Everything it reports is a trace on standard output.
#ifndef ADDON_MAIL_CONVERTER_H
#define ADDON_MAIL_CONVERTER_H

#include "add-on/MailFields.h"
#include "add-on/TakenNames.h"
#include "platform/String.h"
#include "platform/SupportDefs.h"

class BDirectory;
class BEntry;
class BFile;
class BMessage;
class BNode;

class MailConverter {
 public:
  MailConverter();           // prints "Started\n"
  virtual ~MailConverter();  // prints "Finished\n"
  MailConverter(const MailConverter&) = delete;
  MailConverter& operator=(const MailConverter&) = delete;

  // What ExtractAttribute made of a header name: found (its value may
  // still be empty), or no line of the header block begins with it.
  enum class HeaderSearch : int32 { kFound = 0, kNotFound = -1 };
  // What AddStrAttr made of a string attribute: written; not written, the
  // value being empty; or stored nowhere, the write having failed.
  enum class StringAttr : int32 { kWritten = 0, kEmpty = -1, kNotStored = -2 };

  // Converts every entry of the message's "refs" field, in index order,
  // up to the first index that holds none.
  void RefsReceived(const BMessage* message);
  // Converts the file of the entry. A failure ends this conversion only.
  void ParseEmail(const BEntry& entry);

 protected:
  // The stages of ParseEmail, in the order it calls them.

  // Reads the file into `fields.body`, filtered when it does not look like
  // mail and with CR LF line ends where it has carriage returns only.
  // False when the conversion must end (the size could not be had, or the
  // file is too large for 32-bit lengths).
  bool LoadMessageText(const BEntry& entry, BFile& file, MailFields& fields);
  // Fills the header fields from `fields.body`, in the order of the
  // searches (MailFieldTable.h).
  void ExtractHeaderFields(MailFields& fields);
  // Puts into `value` the value of the header `name` ("To: "): the first
  // line of the header block that begins with the name up to its colon
  // (any letter case), the rest of it and its continuation lines unfolded,
  // blanks at the start and every CR and LF removed. Empties `value` when
  // no such line is there.
  HeaderSearch ExtractAttribute(const char* name, const BString& text, BString& value);
  // The instant a Date value such as "Mon, 10 Jan 2000 12:34:56 +0100"
  // names, in seconds since the epoch, its zone applied (DateValue.h); 0
  // when it is no date and time or lies outside 32 bits. Traces the parts
  // it reads of a value that begins with a weekday.
  int32 GetDateValue(BString date);
  // Computes the display name, status, reply address, attachment flag and
  // the two lengths.
  void DeriveFields(MailFields& fields);
  // Finds the first free name "<name>_<when>" for the inbox file,
  // advancing `fields.when` while names are taken, and makes the file,
  // without a name until PublishInboxFile. False when no file could be
  // made or it is not writable.
  bool CreateInboxFile(MailFields& fields, BDirectory& inbox, BEntry& entry, BFile& file);
  // Writes the mail attributes, in the order of the writes
  // (MailFieldTable.h). Every one is attempted; false when one could not
  // be stored.
  bool WriteMailAttributes(BNode& node, const MailFields& fields);
  // Writes one string attribute with its NUL and traces it. Nothing is
  // written or traced for an empty value.
  StringAttr AddStrAttr(BNode& node, const char* name, const BString& value);
  // Sets the type "text/x-email" and writes the text. False when either
  // could not be stored whole.
  bool FinishInboxFile(BNode& node, BFile& file, const MailFields& fields);
  // Gives the whole file the entry's name, or when another program took
  // that name meanwhile the next free one, `fields.when` and "MAIL:when"
  // counting on with it. False when it could be given no name.
  bool PublishInboxFile(MailFields& fields, BDirectory& inbox, BEntry& entry, BFile& file);

 private:
  // What the walk learns of taken inbox names, for every conversion of it.
  TakenNames takenNames_;
};

#endif  // ADDON_MAIL_CONVERTER_H
