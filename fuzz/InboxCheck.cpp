// SPDX-License-Identifier: MIT
#include "fuzz/InboxCheck.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/Directory.h"
#include "platform/Entry.h"
#include "platform/Node.h"
#include "platform/TypeConstants.h"
#include "platform/linux/SidecarLayout.h"

namespace {

// Holds an inbox folder against an ExpectedMail and clears it between checks. A failed expectation
// travels as a BrokenPromise up to CheckInbox, which returns its text; a cleanup that fails ends
// the process instead. The count of files and the times in their names are settled first, since
// the later steps rely on names that parse. Each file is then checked with the time from its own
// name, which ties the name to the "MAIL:when" attribute.
const size_t kLongestFileName = 255;

// A promise the inbox does not keep; CheckInbox turns it into its answer.
class BrokenPromise : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Broken(const std::string& file, const std::string& what) {
  throw BrokenPromise("inbox file \"" + file + "\": " + what);
}

[[noreturn]] void Abort(const std::string& what) {
  fprintf(stderr, "\nmail model: %s\n", what.c_str());
  abort();
}

// Wraps by hand, because signed overflow is undefined: the second after INT32_MAX is INT32_MIN,
// and PreviousSecond is the exact inverse.
int32_t NextSecond(int32_t when) { return when == INT32_MAX ? INT32_MIN : when + 1; }
int32_t PreviousSecond(int32_t when) { return when == INT32_MIN ? INT32_MAX : when - 1; }

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value as it lies in memory, in the machine's byte order. It is never empty, so a number
// attribute is required even when it is 0.
std::string Int32Bytes(int32_t value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// The time at the end of the name, after its last '_', which must be the
// plain signed decimal text of a 32-bit number.
int32_t TimeInName(const std::string& name) {
  const size_t underscore = name.rfind('_');
  if (underscore == std::string::npos) Broken(name, "no '_' before the time");
  const std::string digits = name.substr(underscore + 1);
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(digits.c_str(), &end, 10);
  // Comparing with std::to_string refuses what strtoll would let through: "007" parses to 7, but
  // "7" is not "007". A leading space, a '+' and "-0" fail the same way.
  if (digits.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX ||
      std::to_string(value) != digits)
    Broken(name, "the name does not end in a 32-bit time");
  return static_cast<int32_t>(value);
}

// The display name with every '/' as '-', cut only when the whole name
// would otherwise pass the longest entry name.
void CheckNamePart(const std::string& file, const ExpectedMail& mail) {
  if (file.size() > kLongestFileName) Broken(file, "name too long");
  std::string expected = mail.name;
  std::replace(expected.begin(), expected.end(), '/', '-');
  // CheckWholeInbox has already put this name through TimeInName, so a '_' is there to be found.
  const std::string part = file.substr(0, file.rfind('_'));
  if (part == expected) return;
  // A cut name is a prefix and leaves no room for one more character.
  if (expected.compare(0, part.size(), part) != 0 || part.size() >= expected.size())
    Broken(file, "name part is not the display name");
  // A cut name of 251 bytes is refused, as 251 + 4 = 255 still fits; one of 252 passes. A cut may
  // thus leave up to three bytes unused, as when the next character takes four bytes in UTF-8.
  if (file.size() + 4 <= kLongestFileName) Broken(file, "display name cut short");
}

struct AttributeRule {
  const char* name;
  type_code type;
  std::string bytes;  // "" for a string attribute whose value is empty
};

std::vector<AttributeRule> AttributeRules(const ExpectedMail& mail, int32_t when) {
  // The closing NUL is part of the stored bytes, so "New" is expected as four. An empty value
  // gives no bytes at all rather than a lone NUL, which CheckAttributes takes to mean that the
  // attribute must be absent.
  const auto text = [](const std::string& value) {
    return value.empty() ? std::string() : value + '\0';
  };
  return {
      {"MAIL:name", B_STRING_TYPE, text(mail.name)},
      {"MAIL:subject", B_STRING_TYPE, text(mail.subject)},
      {"MAIL:to", B_STRING_TYPE, text(mail.to)},
      {"MAIL:cc", B_STRING_TYPE, text(mail.cc)},
      {"MAIL:from", B_STRING_TYPE, text(mail.from)},
      {"MAIL:reply", B_STRING_TYPE, text(mail.reply)},
      {"MAIL:status", B_STRING_TYPE, text("New")},
      {"MAIL:priority", B_STRING_TYPE, text(mail.priority)},
      {"MAIL:when", B_TIME_TYPE, Int32Bytes(when)},
      {"MAIL:content_length", B_INT32_TYPE, Int32Bytes(mail.contentLength)},
      {"MAIL:header_length", B_INT32_TYPE, Int32Bytes(mail.headerLength)},
      {"MAIL:has_attachment", B_INT32_TYPE, Int32Bytes(mail.hasAttachment)},
      {"MAIL:message-id", B_STRING_TYPE, text(mail.messageId)},
      {"MAIL:mime", B_STRING_TYPE, text(mail.mime)},
      {"BEOS:TYPE", B_MIME_STRING_TYPE, text("text/x-email")},
  };
}

void CheckAttributes(const BDirectory& inbox, const std::string& file, const ExpectedMail& mail,
                     int32_t when) {
  BEntry entry(&inbox, file.c_str());
  BNode node(&entry);
  if (node.InitCheck() != B_OK) Broken(file, "cannot open its node");
  std::vector<std::string> names;
  if (node.GetAttrNames(&names) != B_OK) Broken(file, "cannot list attributes");
  size_t wanted = 0;
  for (const AttributeRule& rule : AttributeRules(mail, when)) {
    const bool listed = std::find(names.begin(), names.end(), rule.name) != names.end();
    if (rule.bytes.empty()) {
      if (listed) Broken(file, std::string(rule.name) + " written for an empty value");
      continue;
    }
    ++wanted;
    type_code type = 0;
    std::string bytes;
    if (!listed || node.ReadAttrValue(rule.name, &type, &bytes) != B_OK)
      Broken(file, std::string(rule.name) + " missing");
    if (type != rule.type) Broken(file, std::string(rule.name) + " has the wrong type");
    if (bytes != rule.bytes) Broken(file, std::string(rule.name) + " has the wrong value");
  }
  // Every wanted attribute was found above, so a different count can only mean extra ones. With
  // only cc empty, 14 of the 15 rules are wanted, and a fifteenth name fails here.
  if (names.size() != wanted) Broken(file, "attributes beyond those of a mail message");
}

void CheckFile(const BDirectory& inbox, const std::string& folder, const std::string& file,
               const ExpectedMail& mail, int32_t when) {
  struct stat st;
  const std::string path = folder + "/" + file;
  // lstat does not follow links, so a symbolic link to a fitting file is refused too.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) Broken(file, "not a regular file");
  CheckNamePart(file, mail);
  const std::string text = ReadWhole(path);
  if (text != mail.body)
    Broken(file, "text of " + std::to_string(text.size()) + " bytes, not the " +
                     std::to_string(mail.body.size()) + " bytes loaded");
  CheckAttributes(inbox, file, mail, when);
}

// Gives bare names in the order readdir yields them. Throws BrokenPromise when the folder cannot
// be opened, so callers must catch it.
std::vector<std::string> InboxEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) Broken(folder, "inbox folder gone");
  while (struct dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    if (name != "." && name != ".." && name != kSidecarFolderName) names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

// Level 0 is the folder itself, which stays. Returning 0 keeps nftw walking.
int RemoveOne(const char* path, const struct stat*, int, struct FTW* place) {
  if (place->level == 0) return 0;
  if (::remove(path) != 0)
    Abort(std::string("cannot remove ") + path + ": " + std::strerror(errno));
  return 0;
}

void CheckWholeInbox(const std::string& folder, const ExpectedMail& mail, int copies) {
  const std::vector<std::string> files = InboxEntries(folder);
  if (files.size() != static_cast<size_t>(copies))
    Broken(folder, std::to_string(files.size()) + " inbox files for " + std::to_string(copies) +
                       " conversions");
  std::set<int32_t> times;
  for (const std::string& file : files) times.insert(TimeInName(file));
  // Names may differ before the '_' and still share a time, as "a_5" and "b_5" do.
  if (times.size() != files.size()) Broken(folder, "two files with one time");
  // The first conversion took its time from the Date header; each later
  // one found that name taken and counted on by one second.
  int32_t first = *times.begin();
  // The first time is the one without a predecessor, not always the smallest: of INT32_MIN and
  // INT32_MAX, the run starts at INT32_MAX and wraps. With a gap, as in 5 and 8, the last start
  // wins, and the loop below fails on the missing 9.
  for (int32_t when : times)
    if (times.count(PreviousSecond(when)) == 0) first = when;
  for (int32_t when = first, i = 0; i < copies; ++i, when = NextSecond(when))
    if (times.count(when) == 0) Broken(folder, "the times do not count up by one");
  if (first != mail.when) Broken(folder, "the first time is not the Date's instant");

  BDirectory inbox(folder.c_str());
  if (inbox.InitCheck() != B_OK) Broken(folder, "cannot open the inbox");
  for (const std::string& file : files) CheckFile(inbox, folder, file, mail, TimeInName(file));
}

}  // namespace

std::string CheckInbox(const std::string& folder, const ExpectedMail& mail, int copies) {
  try {
    CheckWholeInbox(folder, mail, copies);
  } catch (const BrokenPromise& broken) {
    return broken.what();
  }
  return "";
}

// The listing is complete before the first unlink, so no entry is removed while the folder is
// being read. unlink refuses a folder, so a stray one aborts the run.
void RemoveInboxFiles(const std::string& inbox) {
  std::vector<std::string> files;
  try {
    files = InboxEntries(inbox);
  } catch (const BrokenPromise& broken) {
    Abort(broken.what());
  }
  for (const std::string& file : files) {
    const std::string path = inbox + "/" + file;
    if (::unlink(path.c_str()) != 0) Abort("cannot delete " + path + ": " + std::strerror(errno));
  }
}

// FTW_DEPTH visits the contents before their folder, which remove needs to find empty; FTW_PHYS
// keeps the walk from following links out of the folder.
void EmptyFolder(const std::string& folder) {
  ::nftw(folder.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}
