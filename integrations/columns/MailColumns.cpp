// SPDX-License-Identifier: MIT
#include "integrations/columns/MailColumns.h"

#include <string_view>
#include <vector>

#include "common/DisplayText.h"
#include "index/MessageFile.h"
#include "index/MessageSummary.h"
#include "list/MailText.h"
#include "list/MessageLine.h"
#include "platform/Directory.h"

namespace {

// The attributes the columns need, sorted by name as ReadSomeAttributes
// wants them.
const std::vector<std::string> kColumnAttributes = {"BEOS:TYPE", "MAIL:from", "MAIL:status",
                                                    "MAIL:subject", "MAIL:when"};

void AppendColumn(std::string_view text, ColumnTexts* texts) {
  texts->append(text);
  texts->push_back('\0');
}

}  // namespace

bool ReadMailColumns(const std::string& path, ColumnTexts* texts) {
  texts->clear();
  // The path is split at its last slash, since attributes are read by name within a folder:
  // "/mail/in/a" gives "/mail/in/" and "a", while a bare "a" is looked up in ".".
  const size_t slash = path.rfind('/');
  const std::string folderPath = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path that is empty or ends in a slash names no file.
  if (name.empty()) return false;
  const BDirectory folder(folderPath.c_str());
  if (folder.InitCheck() != B_OK) return false;
  MessageFile file;
  if (ReadSomeAttributes(folder, name.c_str(), kColumnAttributes, &file) != ReadResult::kRead)
    return false;
  const MessageSummary summary = Summarize(file);
  // Tested before the first append, so texts stays empty whenever the answer is false.
  if (!summary.mayBeMail) return false;
  // In the order of enum InboxColumn.
  AppendColumn(ShownText(DecodedMailText(summary.from)), texts);
  AppendColumn(ShownText(DecodedMailText(summary.subject)), texts);
  AppendColumn(DateColumnText(summary.hasWhen, summary.when), texts);
  // Unlike the sender and the subject, the status does not go through DecodedMailText.
  AppendColumn(ShownText(summary.status), texts);
  return true;
}
