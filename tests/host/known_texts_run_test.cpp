// SPDX-License-Identifier: MIT
// What the host does to a message before it gets its name, end to end:
// --skip-known leaves out a text already in the inbox, from an earlier
// run or from earlier in the same one; --keep-flags carries a maildir's
// or an mbox's flags into "MAIL:status".
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/support/MailRuns.h"

namespace {

// Runs the host program on sources in a temporary folder and compares its exit status, its report
// on standard error and the inbox it leaves. Source writes the input, Host runs the program
// against a boot folder, and InboxFilesOf reads back names, bytes and attributes. One run meets
// the messages of an earlier one through the boot folder they share, so tests that need a fresh
// inbox give the run another folder.
class KnownTextsRunTest : public MailRunTest {
 protected:
  // The path stands in single quotes in the shell command, so a folder name must not contain one.
  void MakeFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
      ASSERT_EQ(::system(("mkdir -p '" + PathOf(folder) + "'").c_str()), 0) << folder;
  }
  // "BOOT/home/mail/in" at the end of the first line of the report.
  std::string Head(const std::string& counts, const std::string& boot) const {
    // Ends with the line's newline, so comparing a whole report with it also shows that no further
    // line follows, such as one for a failure.
    return "inbox-import: " + counts + ": " + boot + "/home/mail/in\n";
  }
};

const std::string kAnn =
    "From: Ann <ann@x>\nSubject: one\nDate: Tue, 11 Jan 2000 09:05:00 -0500\n\nHi.\n";
// Without a Date header the time in the inbox name is 0, as in "Bob _0"; kCy has none either.
const std::string kBob = "From: Bob <bob@x>\nSubject: two\n\nHo.\n";
const std::string kCy = "From: Cy <cy@x>\nSubject: three\n\nHey.\n";

TEST_F(KnownTextsRunTest, AMaildirImportedTwiceWithSkipKnownIsInTheInboxOnce) {
  MakeFolders({"Maildir/cur", "Maildir/new"});
  Source("Maildir/cur/1.host:2,S", kAnn);
  Source("Maildir/cur/2.host:2,", kBob);
  Source("Maildir/new/3.host", kCy);
  // Both runs share these arguments because --crlf decides the bytes that are compared; a run
  // without it makes texts that are not known.
  const std::vector<std::string> arguments = {"-r", "--crlf", "-q", "--skip-known",
                                              PathOf("Maildir")};
  const ProgramResult first = Host(arguments, Boot());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, ReportHead(3, 3, Boot())) << "nothing known yet";
  const InboxFiles before = InboxFilesOf(Boot());
  ASSERT_EQ(before.size(), 3u);

  const ProgramResult second = Host(arguments, Boot());
  EXPECT_EQ(second.status, 0) << "a message left out as known is no failure";
  EXPECT_EQ(second.err, Head("0 of 3 converted, 3 already in the inbox", Boot()));
  // Compares the whole inbox with the one before, not just the number of files, so a changed file
  // would show as well.
  EXPECT_TRUE(InboxFilesOf(Boot()) == before) << "nothing added, nothing left behind";

  // Without --crlf the add-on makes other texts of them (LF line ends):
  // they are not in the inbox yet.
  const ProgramResult asTheyAre = Host({"-r", "-q", "--skip-known", PathOf("Maildir")}, Boot());
  EXPECT_EQ(asTheyAre.status, 0) << asTheyAre.err;
  // rfind from position 0 asks whether the report starts with this head; here more lines may
  // follow it.
  EXPECT_EQ(asTheyAre.err.rfind(ReportHead(3, 3, Boot()), 0), 0u) << asTheyAre.err;
  // And without --skip-known a run adds the same messages again.
  const ProgramResult again = Host({"-r", "--crlf", "-q", PathOf("Maildir")}, Boot());
  EXPECT_EQ(again.err, ReportHead(3, 3, Boot()));
  // 3 from the first run, none from the second, 3 with LF line ends and 3 from the run without
  // --skip-known make 9.
  EXPECT_EQ(InboxFilesOf(Boot()).size(), 9u);
}

TEST_F(KnownTextsRunTest, TwoEqualMessagesOfOneMboxBecomeOneInboxMessage) {
  // Four messages: Ann, Ann again, one with nothing after its From line, and Bob. Two are
  // converted, one is already there and one fails, so a known message is counted apart from both
  // the converted and the failed.
  const std::string mbox =
      Source("box", "From a\n" + kAnn + "\nFrom a\n" + kAnn + "\nFrom e\n\nFrom b\n" + kBob);
  const ProgramResult run = Host({"--mbox", "--skip-known", mbox}, Boot());
  EXPECT_EQ(run.status, 3) << "the empty message is still a failure";
  EXPECT_EQ(run.err, Head("2 of 4 messages converted, 1 already in the inbox", Boot()) +
                         "inbox-import: " + mbox +
                         ", message 3: empty message; nothing to convert\n");
  EXPECT_EQ(CountOf(run.out, "Started\n"), 1u) << "the add-on converts all the same";
  const InboxFiles inbox = InboxFilesOf(Boot());
  // 09:05 at -0500 is 14:05 UTC.
  EXPECT_EQ(NamesOf(inbox), (std::vector<std::string>{"Ann _947599500", "Bob _0"}));
  // The empty line before the next From line belongs to the mbox and not to the message, and the
  // line ends are CRLF though --crlf was not given.
  EXPECT_EQ(inbox.at("Ann _947599500").bytes, CrLf(kAnn));

  // The same file named twice, beside the mbox: known twice over.
  const std::string ann = Source("ann.eml", CrLf(kAnn));
  // ann.eml was written with CRLF, so without --crlf its text still equals the one stored from the
  // mbox. Both mentions of it are therefore known, and neither is converted.
  const ProgramResult files = Host({"--skip-known", "-q", ann, ann}, Boot());
  EXPECT_EQ(files.status, 0) << files.err;
  EXPECT_EQ(files.err, Head("0 of 2 converted, 2 already in the inbox", Boot()));
}

TEST_F(KnownTextsRunTest, MessagesNamedAtOnceAreKnownAsWellAsThoseFlushedInBatches) {
  const std::string mbox = Source("box", "From a\n" + kBob + "\nFrom a\n" + kBob);
  // With --no-sync the first copy has its name before the second is checked; with --sync it may
  // still be waiting for its batch, and must count as known even so.
  for (const char* delivery : {"--no-sync", "--sync"}) {
    // Each delivery gets a boot folder of its own; in a shared one the second pass would find both
    // messages known and report 0 of 2.
    const std::string boot = PathOf(std::string("boot") + delivery);
    const ProgramResult run = Host({delivery, "--mbox", "-q", "--skip-known", mbox}, boot);
    EXPECT_EQ(run.status, 0) << delivery << ": " << run.err;
    EXPECT_EQ(run.err, Head("1 of 2 messages converted, 1 already in the inbox", boot)) << delivery;
    EXPECT_EQ(InboxFilesOf(boot).size(), 1u) << delivery;
  }
}

TEST_F(KnownTextsRunTest, KeepFlagsGivesEachMaildirFileTheStatusOfItsFlags) {
  MakeFolders({"Maildir/cur", "Maildir/new"});
  // Where a name has several flags one word wins: RS is Replied rather than Read, FS is Read
  // rather than Flagged, and ST is Trashed. "new/7.host" has no flags part and stays New.
  const struct {
    const char* file;
    const char* status;
  } cases[] = {
      {"cur/1.host:2,S", "Read"},  {"cur/2.host:2,RS", "Replied"}, {"cur/3.host:2,F", "Flagged"},
      {"cur/4.host:2,FS", "Read"}, {"cur/5.host:2,ST", "Trashed"}, {"cur/6.host:2,", "New"},
      {"new/7.host", "New"},
  };
  // The number makes the sender S1 to S7 and so the inbox name, "S1 _0" for the first. The
  // checking loop starts again from 0 and must go through the cases in the same order.
  int number = 0;
  for (const auto& c : cases)
    Source(std::string("Maildir/") + c.file,
           "From: S" + std::to_string(++number) + " <s@x>\nSubject: flags\n\nText.\n");
  const ProgramResult kept =
      Host({"-r", "--crlf", "-q", "--keep-flags", PathOf("Maildir")}, Boot());
  ASSERT_EQ(kept.status, 0) << kept.err;
  // A boot folder of its own lets the same messages get the same names as in the first run, so
  // that the two inboxes can be compared file by file.
  const ProgramResult plain = Host({"-r", "--crlf", "-q", PathOf("Maildir")}, PathOf("plain-boot"));
  ASSERT_EQ(plain.status, 0) << plain.err;
  const InboxFiles inbox = InboxFilesOf(Boot());
  const InboxFiles plainInbox = InboxFilesOf(PathOf("plain-boot"));
  number = 0;
  for (const auto& c : cases) {
    const std::string name = "S" + std::to_string(++number) + " _0";
    ASSERT_EQ(inbox.count(name), 1u) << c.file;
    EXPECT_EQ(inbox.at(name).attributes.at("MAIL:status"), Text(c.status)) << c.file;
    EXPECT_EQ(plainInbox.at(name).attributes.at("MAIL:status"), Text("New"))
        << c.file << ": off by default";
    // Copies, since both inboxes are const; with the status taken out of each, the comparison
    // covers what is left.
    InboxFile withoutStatus = inbox.at(name);
    InboxFile plainWithoutStatus = plainInbox.at(name);
    withoutStatus.attributes.erase("MAIL:status");
    plainWithoutStatus.attributes.erase("MAIL:status");
    EXPECT_TRUE(withoutStatus == plainWithoutStatus) << c.file << ": nothing else changes";
  }
}

TEST_F(KnownTextsRunTest, KeepFlagsReadsTheStatusLinesOfAnMboxMessage) {
  // Each message also has "Status: RO" in its body. Were that line read, the cases with "Status:
  // O" and with no header at all would come out as Read instead of New.
  const struct {
    const char* headers;
    const char* status;
  } cases[] = {
      {"Status: RO\n", "Read"},
      {"Status: RO\nX-Status: A\n", "Replied"},
      {"Status: O\n", "New"},
      {"X-Status: F\n", "Flagged"},
      {"", "New"},
  };
  std::string mbox;
  int number = 0;
  for (const auto& c : cases)
    mbox += "From m\nFrom: M" + std::to_string(++number) + " <m@x>\n" + c.headers +
            "\nA line.\nStatus: RO\n\n";
  const std::string path = Source("box", mbox);
  const ProgramResult run = Host({"--mbox", "-q", "--keep-flags", path}, Boot());
  ASSERT_EQ(run.status, 0) << run.err;
  const InboxFiles inbox = InboxFilesOf(Boot());
  number = 0;
  for (const auto& c : cases) {
    const std::string name = "M" + std::to_string(++number) + " _0";
    ASSERT_EQ(inbox.count(name), 1u) << c.headers;
    EXPECT_EQ(inbox.at(name).attributes.at("MAIL:status"), Text(c.status))
        << c.headers << "(a Status line in the body is none)";
  }
}

// The index inbox-list keeps of the inbox answers, brought up to date
// first: a message put in after the listing is known all the same.
TEST_F(KnownTextsRunTest, AnInboxListedByInboxListIsAskedThroughItsIndex) {
  const std::string ann = Source("ann.eml", kAnn);
  const std::string bob = Source("bob.eml", kBob);
  ASSERT_EQ(Host({"--crlf", "-q", ann}, Boot()).status, 0);
  // INBOX_LIST_PROGRAM is a macro for a string literal, which the compiler joins with the literals
  // on either side.
  const ProgramResult listed =
      Shell("'" INBOX_LIST_PROGRAM "' --boot \"$BOOT\" >/dev/null", Boot());
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The pattern stands outside the single quotes so that the shell expands it; if no file matches,
  // ls fails and the result is not 0.
  ASSERT_EQ(
      ::system(
          ("ls '" + PathOf("home/.cache/inbox-import") + "'/index-*.sqlite >/dev/null").c_str()),
      0)
      << "inbox-list keeps an index";
  // Bob arrives after the listing. An index not brought up to date would know Ann alone, and the
  // last run would report 1 of 2 converted.
  ASSERT_EQ(Host({"--crlf", "-q", bob}, Boot()).status, 0);
  const ProgramResult run = Host({"--crlf", "-q", "--skip-known", ann, bob}, Boot());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, Head("0 of 2 converted, 2 already in the inbox", Boot()));
}

}  // namespace
