// SPDX-License-Identifier: MIT
#include "tests/support/InboxListSupport.h"

#include <sys/xattr.h>

#include <algorithm>
#include <clocale>
#include <cstdio>

#include "common/DisplayText.h"
#include "platform/Entry.h"
#include "platform/Node.h"

// Fills an inbox with messages and runs inbox-list on it. The attribute makers feed AddFile(),
// which stores their values through the platform layer; List() then starts the program, and Line()
// builds the text to expect from it. The zone is a full POSIX rule, so dates do not hang on the
// machine's own zone: UTC+1, and UTC+2 from the last Sunday of March to the last of October.
const char kListZone[] = "TZ=CET-1CEST,M3.5.0,M10.5.0/3";

StoredAttribute Text(const std::string& name, const std::string& text) {
  return {name, B_STRING_TYPE, text + '\0'};
}

StoredAttribute Number(const std::string& name, int32_t value) {
  return {name, B_INT32_TYPE, Int32Bytes(value)};
}

StoredAttribute Time(int32_t value) { return {"MAIL:when", B_TIME_TYPE, Int32Bytes(value)}; }

StoredAttribute MailType() {
  // The length 13 takes in the literal's closing NUL after its 12 characters, so the NUL is stored
  // too.
  return {"BEOS:TYPE", B_MIME_STRING_TYPE, std::string("text/x-email", 13)};
}

std::vector<StoredAttribute> Message(const std::string& name, const std::string& from,
                                     const std::string& subject, int32_t when, bool attachment) {
  return {MailType(),
          Text("MAIL:name", name),
          Text("MAIL:from", from),
          Text("MAIL:subject", subject),
          Text("MAIL:status", "New"),
          Time(when),
          Number("MAIL:has_attachment", attachment ? 1 : 0)};
}

std::string Line(const std::string& status, const std::string& date, const std::string& sender,
                 const std::string& subject) {
  // The columns start at 0, 10, 28 and 52. Each text must fit its width, as the subtractions are
  // unsigned and would wrap for a longer one.
  std::string line = status + std::string(10 - status.size(), ' ') + date +
                     std::string(18 - date.size(), ' ') + sender +
                     std::string(24 - sender.size(), ' ') + subject;
  // Trailing blanks are cut, so a line with an empty subject ends with its sender. If all is
  // blank, npos + 1 is 0 and the line feed alone remains.
  return line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
}

// A null locale only asks for the current name. It is copied into a string before the tables
// change, because later setlocale() calls may overwrite the text returned.
ScopedUtf8CharacterTables::ScopedUtf8CharacterTables() : saved_(std::setlocale(LC_CTYPE, nullptr)) {
  UseUtf8CharacterTables();
}

ScopedUtf8CharacterTables::~ScopedUtf8CharacterTables() {
  std::setlocale(LC_CTYPE, saved_.c_str());
}

// The file is written and closed before its attributes are set. A failure is recorded in the test
// without ending it, and the path is returned even then.
std::string InboxListTest::AddFile(const std::string& name,
                                   const std::vector<StoredAttribute>& attributes,
                                   const std::string& folder, const std::string& text) const {
  const std::string path = (folder.empty() ? Inbox() : folder) + "/" + name;
  FILE* file = fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return path;
  fwrite(text.data(), 1, text.size(), file);
  fclose(file);
  const entry_ref ref(path.c_str());
  BNode node(&ref);
  for (const StoredAttribute& attribute : attributes) {
    EXPECT_EQ(node.WriteAttr(attribute.name.c_str(), attribute.type, 0, attribute.bytes.data(),
                             attribute.bytes.size()),
              static_cast<ssize_t>(attribute.bytes.size()))
        << path << " " << attribute.name;
  }
  return path;
}

void InboxListTest::SetRawAttribute(const std::string& path, const std::string& name,
                                    const std::string& bytes) const {
  // The value is stored exactly as given, so the caller supplies the type code too if there is to
  // be one. Flags of 0 create the attribute or replace it.
  ASSERT_EQ(::setxattr(path.c_str(), ("user." + name).c_str(), bytes.data(), bytes.size(), 0), 0)
      << path << " " << name;
}

ProgramResult InboxListTest::List(std::vector<std::string> arguments,
                                  std::vector<std::string> environment) const {
  // The program and its boot volume go in front, so the test's own arguments follow them in their
  // order.
  arguments.insert(arguments.begin(), {INBOX_LIST_PROGRAM, "--boot", Boot()});
  environment.push_back(kListZone);
  // The index is kept in the test's own folder, never in the user's cache.
  const bool cacheGiven = std::any_of(environment.begin(), environment.end(), [](auto& variable) {
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    return variable.rfind("XDG_CACHE_HOME=", 0) == 0;
  });
  if (!cacheGiven) environment.push_back("XDG_CACHE_HOME=" + Folder() + "/cache");
  return RunProgram(arguments, "", environment);
}
