// SPDX-License-Identifier: MIT
// Whole runs of the host over mail as Linux keeps it, and the inbox they
// leave: each file's bytes and attributes.
#ifndef TESTS_MAIL_RUNS_H
#define TESTS_MAIL_RUNS_H

#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

// Every line feed made CR LF.
std::string CrLf(const std::string& text);
// The first line of the host's report on a run into `boot`:
// "inbox-import: 2 of 3 converted into BOOT/home/mail/in", or with
// Counted::kMessages (an mbox or standard input in the selection)
// "inbox-import: 2 of 3 messages converted into BOOT/home/mail/in".
enum class Counted { kFiles, kMessages };
std::string ReportHead(int64_t converted, int64_t total, const std::string& boot,
                       Counted counted = Counted::kFiles);

struct InboxFile {
  std::string bytes;
  std::map<std::string, std::string> attributes;
  bool operator==(const InboxFile& other) const {
    return bytes == other.bytes && attributes == other.attributes;
  }
};
// The files of BOOT/home/mail/in by name.
using InboxFiles = std::map<std::string, InboxFile>;
InboxFiles InboxFilesOf(const std::string& boot);
std::vector<std::string> NamesOf(const InboxFiles& inbox);

// Two messages with line feeds only, as the add-on should be handed them
// once given CR LF; and an mbox of them, the first with quoted "From "
// lines (one of them inside a paragraph), with an empty message between
// them.
extern const std::string kQuoting;
extern const std::string kSecond;
extern const std::string kMbox;

// Runs in the test's own folder, in TZ=UTC, with HOME and XDG_DATA_HOME
// inside it. The source files it makes are checked at the end to be
// unchanged.
class MailRunTest : public TempFolderTest {
 protected:
  void TearDown() override;

  // Writes a source file and remembers it; returns its path.
  std::string Source(const std::string& name, const std::string& bytes);
  // Runs the host with the arguments into `boot`, whose inbox folder is
  // made first so that the host says nothing about making it.
  ProgramResult Host(std::vector<std::string> arguments, const std::string& boot) const;
  // Runs a shell command line; $HOST, $BOOT and $DIR name the program,
  // `boot` and the test's folder.
  ProgramResult Shell(const std::string& commandLine, const std::string& boot,
                      std::vector<std::string> environment = {}) const;
  // What the host makes of the texts as separate files, each handed as it
  // is: the inbox every other way of reading them must match. Its trace
  // goes to `*trace` when given.
  InboxFiles ExpectedInbox(const std::vector<std::string>& texts, std::string* trace = nullptr);

 private:
  ProgramResult Spawn(const std::vector<std::string>& command,
                      std::vector<std::string> environment) const;

  std::map<std::string, FileSnapshot> sources_;
  int expected_ = 0;
};

#endif  // TESTS_MAIL_RUNS_H
