// SPDX-License-Identifier: MIT
// Helpers for the tests that run inbox-list: messages made with the
// attributes the converter gives them, the lines the listing shows for
// plain texts, and a fixture that fills its inbox and runs the program.
#ifndef TESTS_INBOX_LIST_SUPPORT_H
#define TESTS_INBOX_LIST_SUPPORT_H

#include <string>
#include <vector>

#include "platform/TypeConstants.h"
#include "tests/support/TestSupport.h"

// The local zone of every run: an hour east of UTC, with summer time.
extern const char kListZone[];

struct StoredAttribute {
  std::string name;
  type_code type;
  std::string bytes;
};

StoredAttribute Text(const std::string& name, const std::string& text);
StoredAttribute Number(const std::string& name, int32_t value);
StoredAttribute Time(int32_t value);
StoredAttribute MailType();

// The attributes the converter gives a message, with these values and the
// status "New".
std::vector<StoredAttribute> Message(const std::string& name, const std::string& from,
                                     const std::string& subject, int32_t when,
                                     bool attachment = false);

// A line as the listing lays it out, with its line feed, for texts that
// are plain ASCII and fit their columns.
std::string Line(const std::string& status, const std::string& date, const std::string& sender,
                 const std::string& subject);

// The character tables of a UTF-8 locale, as inbox-list uses them, for
// the scope's lifetime; the process's own come back after.
class ScopedUtf8CharacterTables {
 public:
  ScopedUtf8CharacterTables();
  ~ScopedUtf8CharacterTables();
  ScopedUtf8CharacterTables(const ScopedUtf8CharacterTables&) = delete;
  ScopedUtf8CharacterTables& operator=(const ScopedUtf8CharacterTables&) = delete;

 private:
  std::string saved_;
};

class InboxListTest : public TempFolderTest {
 public:
  using TempFolderTest::Boot;
  using TempFolderTest::Folder;
  using TempFolderTest::Inbox;

  // Writes `text` to `name` in `folder` (the inbox when empty) and gives
  // the file the attributes through the platform layer. Returns its path.
  std::string AddFile(const std::string& name, const std::vector<StoredAttribute>& attributes,
                      const std::string& folder = "",
                      const std::string& text = "From: someone\r\n\r\nbody\r\n") const;

  // Stores the bytes as the extended attribute itself, past the layer.
  void SetRawAttribute(const std::string& path, const std::string& name,
                       const std::string& bytes) const;

  // Runs inbox-list --boot Boot() with the arguments, in the test zone.
  ProgramResult List(std::vector<std::string> arguments,
                     std::vector<std::string> environment = {}) const;
};

#endif  // TESTS_INBOX_LIST_SUPPORT_H
