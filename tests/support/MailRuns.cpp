// SPDX-License-Identifier: MIT
#include "tests/support/MailRuns.h"

#include <dirent.h>

#include <cstdlib>

#include "host/report/NumberText.h"

namespace {

// Runs the host program over test mail and reads back the inbox it leaves. Host and Shell both
// make the inbox folder first and go through Spawn, which sets the zone and home folders for the
// child. ExpectedInbox uses Host on separate files to get the result that other ways of reading
// are compared with. Files made with Source are recorded in sources_ and compared again in
// TearDown.
const char kZone[] = "TZ=UTC";

void MakeInbox(const std::string& boot) {
  // With -p an existing folder is no error, so several runs can share one boot folder. The shell
  // sees the path in single quotes, so it may hold spaces but no single quote.
  EXPECT_EQ(::system(("mkdir -p '" + boot + "/home/mail/in'").c_str()), 0) << boot;
}

}  // namespace

std::string CrLf(const std::string& text) {
  std::string result;
  for (char c : text) {
    // A carriage return already there is not noticed: "\r\n" would become "\r\r\n", so the text
    // must have bare line feeds.
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

InboxFiles InboxFilesOf(const std::string& boot) {
  InboxFiles inbox;
  const std::string folder = boot + "/home/mail/in";
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (struct dirent* item = ::readdir(listing)) {
      // Leaves out "." and ".." along with the hidden files.
      if (item->d_name[0] == '.') continue;
      const std::string path = folder + "/" + item->d_name;
      // The map sorts by name, so the order in which the folder is read doesn't matter.
      inbox[item->d_name] = {ReadFile(path), RawExtendedAttributes(path)};
    }
    ::closedir(listing);
  }
  return inbox;
}

std::vector<std::string> NamesOf(const InboxFiles& inbox) {
  std::vector<std::string> names;
  for (const auto& [name, file] : inbox) names.push_back(name);
  return names;
}

std::string ReportHead(int64_t converted, int64_t total, const std::string& boot, Counted counted) {
  return "inbox-import: " + GroupedNumber(converted) + " of " + GroupedNumber(total) +
         (counted == Counted::kMessages ? " messages" : "") + " converted into " + boot +
         "/home/mail/in\n";
}

const std::string kQuoting =
    "From: Ann Example <ann@example.org>\n"
    "To: Bob <bob@example.org>\n"
    "Subject: Quoting\n"
    "Date: Tue, 11 Jan 2000 09:05:00 -0500\n"
    "\n"
    "From the start of a line, once quoted.\n"
    ">From deeper.\n"
    ">>From deepest.\n"
    "We talk\n"
    "From time to time, inside a paragraph.\n"
    "\n"
    "\n"
    "Two empty lines before, both kept.\n";
const std::string kSecond =
    "From: Bob <bob@example.org>\n"
    "Subject: Second\n"
    "Date: Wed, 12 Jan 2000 10:00:00 +0000\n"
    "\n"
    "> quoted reply, no From\n";

// Each body line of kQuoting that is "From " after any number of '>' has one more '>' here, so
// ">From deeper." is ">>From deeper."; "> quoted reply" has a space after its '>' and stays as it
// is. The empty line before each separator belongs to the mbox, not to the message. The
// MAILER-DAEMON entry is the empty message.
const std::string kMbox =
    "From ann@example.org Tue Jan 11 09:05:00 2000\n"
    "From: Ann Example <ann@example.org>\n"
    "To: Bob <bob@example.org>\n"
    "Subject: Quoting\n"
    "Date: Tue, 11 Jan 2000 09:05:00 -0500\n"
    "\n"
    ">From the start of a line, once quoted.\n"
    ">>From deeper.\n"
    ">>>From deepest.\n"
    "We talk\n"
    ">From time to time, inside a paragraph.\n"
    "\n"
    "\n"
    "Two empty lines before, both kept.\n"
    "\n"
    "From MAILER-DAEMON Tue Jan 11 10:00:00 2000\n"
    "\n"
    "From bob@example.org Wed Jan 12 10:00:00 2000\n"
    "From: Bob <bob@example.org>\n"
    "Subject: Second\n"
    "Date: Wed, 12 Jan 2000 10:00:00 +0000\n"
    "\n"
    "> quoted reply, no From\n"
    "\n";

void MailRunTest::TearDown() {
  // Must come before the base class's TearDown, which removes the folder these files are in.
  for (const auto& [path, snapshot] : sources_)
    EXPECT_TRUE(SnapshotOf(path) == snapshot) << path << " changed";
  TempFolderTest::TearDown();
}

std::string MailRunTest::Source(const std::string& name, const std::string& bytes) {
  const std::string path = WriteFile(name, bytes);
  // Writing the same name again replaces the snapshot, so the last content is the one checked.
  sources_[path] = SnapshotOf(path);
  return path;
}

ProgramResult MailRunTest::Host(std::vector<std::string> arguments, const std::string& boot) const {
  MakeInbox(boot);
  // The program has to be first, as RunProgram starts the first argument.
  arguments.insert(arguments.begin(), {HOST_PROGRAM, "--boot", boot});
  return Spawn(arguments, {});
}

ProgramResult MailRunTest::Shell(const std::string& commandLine, const std::string& boot,
                                 std::vector<std::string> environment) const {
  MakeInbox(boot);
  // As variables the paths need not be pasted into the command text; the shell fills them in.
  environment.insert(environment.end(),
                     {"HOST=" + std::string(HOST_PROGRAM), "BOOT=" + boot, "DIR=" + Folder()});
  return Spawn({"/bin/sh", "-c", commandLine}, environment);
}

InboxFiles MailRunTest::ExpectedInbox(const std::vector<std::string>& texts, std::string* trace) {
  // The counter goes up first, so the first call uses expected-boot-1 with files expected-1-0,
  // expected-1-1 and so on. A fresh boot folder for each call keeps earlier results out of the
  // inbox.
  const std::string boot = PathOf("expected-boot-" + std::to_string(++expected_));
  std::vector<std::string> arguments;
  for (size_t i = 0; i < texts.size(); ++i)
    arguments.push_back(
        WriteFile("expected-" + std::to_string(expected_) + "-" + std::to_string(i), texts[i]));
  const ProgramResult run = Host(arguments, boot);
  EXPECT_EQ(run.status, 0) << run.err;
  if (trace != nullptr) *trace = run.out;
  return InboxFilesOf(boot);
}

ProgramResult MailRunTest::Spawn(const std::vector<std::string>& command,
                                 std::vector<std::string> environment) const {
  // RunProgram drops inherited variables of these names, so the user's own zone and home folders
  // don't affect the run.
  environment.insert(environment.end(),
                     {kZone, "HOME=" + PathOf("home"), "XDG_DATA_HOME=" + PathOf("xdg")});
  return RunProgram(command, "", environment);
}
