// SPDX-License-Identifier: MIT
// Mail as Linux keeps it, through the host end to end: mboxes, files with
// line feeds only, a message on standard input, maildir folders. Every
// inbox is checked on its files' bytes and attributes, against the inbox
// that the same messages make as separate CR LF files.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/MailRuns.h"

namespace {

using LinuxMailTest = MailRunTest;

// Converts mail through the host program and checks the exit status, the report on standard error
// and the inbox left in the boot folder. Runs go through Host, or through Shell where a pipe or a
// redirection is needed. ExpectedInbox is given the messages in the order the host should convert
// them, and can also fill in the trace such a run prints, to be compared with standard output.
// Further runs in a test use other boot folders, so their file names do not clash with earlier
// ones. Status 3 means that some item was not converted.
TEST_F(LinuxMailTest, TheMessagesOfAnMboxBecomeInboxMessagesWithCrLf) {
  const std::string mbox = Source("inbox", kMbox);
  const ProgramResult run = Host({"--mbox", mbox}, Boot());
  ASSERT_EQ(run.status, 3) << run.err;
  std::string expectedTrace;
  const InboxFiles expected = ExpectedInbox({CrLf(kQuoting), CrLf(kSecond)}, &expectedTrace);
  EXPECT_EQ(run.out, expectedTrace) << "one selection: one Started, one Finished";
  EXPECT_EQ(CountOf(run.out, "Started\n"), 1u);

  const InboxFiles inbox = InboxFilesOf(Boot());
  EXPECT_EQ(NamesOf(inbox), (std::vector<std::string>{"Ann Example _947599500", "Bob _947671200"}));
  EXPECT_TRUE(inbox == expected);
  const InboxFile& ann = inbox.at("Ann Example _947599500");
  EXPECT_EQ(ann.bytes, CrLf(kQuoting));
  EXPECT_EQ(ann.attributes.at("MAIL:from"), Text("Ann Example <ann@example.org>"));
  EXPECT_EQ(ann.attributes.at("MAIL:to"), Text("Bob <bob@example.org>"));
  EXPECT_EQ(ann.attributes.at("MAIL:subject"), Text("Quoting"));
  EXPECT_EQ(ann.attributes.at("MAIL:when"), StoredValue("TIME", Int32Bytes(947599500)));
  EXPECT_EQ(inbox.at("Bob _947671200").bytes, CrLf(kSecond));
  EXPECT_EQ(run.err, ReportHead(2, 3, Boot(), Counted::kMessages) + "inbox-import: " + mbox +
                         ", message 2: empty message; nothing to convert\n")
      << "each message counts, the empty one too";
}

// Line ends that are CR LF already must not gain a second CR; comparing with the messages of the
// line feed mbox would show it.
TEST_F(LinuxMailTest, AnMboxWithCrLfLineEndsGivesTheSameMessages) {
  const std::string mbox = Source("crlf-inbox", CrLf(kMbox));
  const ProgramResult run = Host({"--mbox", mbox}, Boot());
  ASSERT_EQ(run.status, 3) << run.err;  // its empty message
  EXPECT_TRUE(InboxFilesOf(Boot()) == ExpectedInbox({CrLf(kQuoting), CrLf(kSecond)}));
  // Searched for rather than compared whole, because the empty message adds a failure line to the
  // same output.
  EXPECT_NE(run.err.find(mbox + ": an mbox with CR LF line ends; its messages keep them\n"),
            std::string::npos)
      << run.err;
}

// Lays out a maildir with two read messages, a new one, and three entries that must not reach the
// inbox, then converts it with -r and once more without.
TEST_F(LinuxMailTest, AMaildirIsWalkedWithRecursiveAndItsTmpLeftOut) {
  ASSERT_EQ(::system(("mkdir -p '" + PathOf("Maildir/cur") + "' '" + PathOf("Maildir/new") + "' '" +
                      PathOf("Maildir/tmp") + "' '" + PathOf("Maildir/.Trash/cur") + "'")
                         .c_str()),
            0);
  const std::string seen = "From: Seen <seen@x>\nSubject: read already\n\nOld.\n";
  const std::string fresh = "From: Fresh <fresh@x>\nSubject: new\n\nNew.\n";
  // Has CR LF already, so it is expected back byte for byte although --crlf is given.
  const std::string crLf = "From: Windows <win@x>\r\nSubject: as it is\r\n\r\nKept.\r\n";
  Source("Maildir/cur/1000.1.host:2,S", seen);
  Source("Maildir/cur/1001.1.host:2,", crLf);
  Source("Maildir/new/1002.1.host", fresh);
  // A delivery still being written, cut off inside its header; converting it would put half a
  // message in the inbox.
  Source("Maildir/tmp/1003.1.host", "From: Half <half@x>\nSubj");
  // This folder and the file after it have names that begin with a dot, and the walk passes over
  // both.
  Source("Maildir/.Trash/cur/1004.1.host:2,T", "From: Trashed <t@x>\n\nGone.\n");
  Source("Maildir/.uidvalidity", "1\n");

  const ProgramResult run = Host({"-r", "--crlf", PathOf("Maildir")}, Boot());
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expectedTrace;
  // The paths sort as cur/1000, cur/1001, new/1002, which is the order of the trace. The names
  // checked below are sorted by themselves, so Fresh comes first there.
  const InboxFiles expected = ExpectedInbox({CrLf(seen), crLf, CrLf(fresh)}, &expectedTrace);
  EXPECT_EQ(run.out, expectedTrace) << "in the byte order of the paths";
  const InboxFiles inbox = InboxFilesOf(Boot());
  EXPECT_EQ(NamesOf(inbox), (std::vector<std::string>{"Fresh _0", "Seen _0", "Windows _0"}));
  EXPECT_TRUE(inbox == expected);
  EXPECT_EQ(inbox.at("Seen _0").attributes.at("MAIL:subject"), Text("read already"));
  // Three of three: what the walk passes over is not counted, so it is no failure either and the
  // status stays 0.
  EXPECT_EQ(run.err, ReportHead(3, 3, Boot()));

  // The folder itself is now the one item, so the report says 0 of 1 and the status is 3.
  const ProgramResult flat = Host({PathOf("Maildir")}, PathOf("flat-boot"));
  EXPECT_NE(flat.out.find("Getting size goofed\n"), std::string::npos)
      << "without -r the folder goes to the add-on as it is";
  EXPECT_EQ(flat.status, 3);
  EXPECT_EQ(flat.err, ReportHead(0, 1, PathOf("flat-boot")) + "inbox-import: " + PathOf("Maildir") +
                          ": a folder\n"
                          "inbox-import: 1 folder was named, which the add-on cannot convert; "
                          "-r converts the files under it\n");
}

// A mail folder holds other files too: under -r only mail is converted,
// with or without --crlf; the same files named are converted as they are.
TEST_F(LinuxMailTest, UnderRecursiveFilesThatAreNoMailAreLeftOut) {
  ASSERT_EQ(::system(("mkdir -p '" + PathOf("mail/Maildir/cur") + "'").c_str()), 0);
  const std::string seen = "Return-Path: <seen@x>\nFrom: Seen <seen@x>\n\nOld.\n";
  // A patch in mail form: its "From " line lets it pass as mail under -r, and is also what brings
  // the --mbox hint.
  const std::string patch = "From 1234abcd Mon Sep 17 00:00:00 2001\nFrom: Dev <dev@x>\n\nFix.\n";
  Source("mail/Maildir/cur/1000.1.host:2,S", seen);
  const std::string readme = Source("mail/README", "These folders hold my mail.\n");
  const std::string empty = Source("mail/empty", "");
  Source("mail/fix.patch", patch);
  // README comes before empty because paths are ordered by bytes, where capitals precede small
  // letters.
  const std::string leftOut =
      "inbox-import: " + readme +
      ": not a mail message: its first line is neither a header line nor a \"From \" line\n"
      "inbox-import: " +
      empty + ": not a mail message: empty\n";
  const std::string mboxHint =
      "inbox-import: 1 file began with a \"From \" line, as an mbox does, and became one "
      "message with that line in its text; --mbox converts the messages of an mbox one by one\n";
  // The element type is spelled out because nested braces alone give the loop no type to deduce.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-r", "--crlf"}, std::vector<std::string>{"-r", "-q"}}) {
    // The second option tells the two runs apart, both in the boot folder's name and in the
    // failure messages.
    const std::string boot = PathOf("boot" + options[1]);
    std::vector<std::string> arguments = options;
    arguments.push_back(PathOf("mail"));
    const ProgramResult run = Host(arguments, boot);
    EXPECT_EQ(run.status, 3) << options[1];
    // Unlike the entries a maildir walk passes over, files that are no mail do count: two
    // converted and two left out make 2 of 4, hence status 3.
    EXPECT_EQ(run.err, ReportHead(2, 4, boot) + leftOut + mboxHint) << options[1];
    EXPECT_EQ(NamesOf(InboxFilesOf(boot)), (std::vector<std::string>{"Dev _0", "Seen _0"}))
        << options[1];
  }
  // A file named outright is not tested for being mail. README has neither sender nor date, which
  // leaves "_0" as its name.
  const ProgramResult named = Host({"-q", readme}, PathOf("named-boot"));
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(NamesOf(InboxFilesOf(PathOf("named-boot"))), std::vector<std::string>{"_0"});
}

// An empty selection is still handed to the add-on, which is why the trace has its Started and
// Finished with nothing between them.
TEST_F(LinuxMailTest, AFolderWithNothingUnderItIsARunWithNothingInIt) {
  ASSERT_EQ(::system(("mkdir -p '" + PathOf("Maildir/cur") + "'").c_str()), 0);
  const ProgramResult run = Host({"-r", PathOf("Maildir")}, Boot());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, ReportHead(0, 0, Boot())) << "a FILE was given: no usage";
  EXPECT_EQ(run.out, "Started\nFinished\n");
}

TEST_F(LinuxMailTest, AMessageOrAnMboxFromAPipe) {
  const std::string message = Source("message", kSecond);
  const std::string mbox = Source("mbox", kMbox);
  // A pipeline's status is that of its last command, so the status checked is the host's and not
  // that of cat.
  const ProgramResult one =
      Shell("cat \"$DIR/message\" | exec \"$HOST\" --boot \"$BOOT\" --crlf -", PathOf("one-boot"));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_TRUE(InboxFilesOf(PathOf("one-boot")) == ExpectedInbox({CrLf(kSecond)}));
  // With "-" among the arguments the report counts messages instead of files, even without --mbox.
  EXPECT_EQ(one.err, ReportHead(1, 1, PathOf("one-boot"), Counted::kMessages));

  // Standard error is joined to standard output here, so the report is looked for in many.out. The
  // four items are the message file, refused as no mbox, and the three messages of the pipe, of
  // which the empty one fails.
  const ProgramResult many =
      Shell("cat \"$DIR/mbox\" | exec \"$HOST\" --boot \"$BOOT\" --mbox \"$DIR/message\" - 2>&1",
            PathOf("many-boot"));
  ASSERT_EQ(many.status, 3) << many.out;
  EXPECT_NE(many.out.find(ReportHead(2, 4, PathOf("many-boot"), Counted::kMessages)),
            std::string::npos)
      << many.out;
  EXPECT_NE(many.out.find("inbox-import: " + message + ": not an mbox"), std::string::npos);
  EXPECT_NE(many.out.find("inbox-import: standard input, message 2: empty message"),
            std::string::npos)
      << many.out;
  EXPECT_TRUE(InboxFilesOf(PathOf("many-boot")) == ExpectedInbox({CrLf(kQuoting), CrLf(kSecond)}));

  const ProgramResult asItIs =
      Shell("cat \"$DIR/message\" | exec \"$HOST\" --boot \"$BOOT\" -", PathOf("as-is-boot"));
  ASSERT_EQ(asItIs.status, 0) << asItIs.err;
  // Without --crlf the bytes arrive unchanged, line feeds and all.
  EXPECT_TRUE(InboxFilesOf(PathOf("as-is-boot")) == ExpectedInbox({kSecond}));
  EXPECT_EQ(NamesOf(InboxFilesOf(PathOf("as-is-boot"))), std::vector<std::string>{"Bob _947671200"})
      << "line feeds alone give the values too";
  EXPECT_EQ(asItIs.err.find("--crlf"), std::string::npos) << asItIs.err;
}

// Three ways in which "-" has nothing to give. Each time it counts as one failed item, and the
// file beside it must still be converted: 1 of 2, status 3.
TEST_F(LinuxMailTest, StandardInputClosedATerminalOrReadAlready) {
  const std::string file = Source("file.eml", CrLf(kSecond));
  // The shell's <&- starts the host with descriptor 0 closed, which is not the same as an empty
  // input.
  const ProgramResult closed =
      Shell("exec \"$HOST\" --boot \"$BOOT\" - \"$DIR/file.eml\" <&-", PathOf("closed-boot"));
  EXPECT_EQ(closed.status, 3) << closed.err;
  EXPECT_EQ(closed.err, ReportHead(1, 2, PathOf("closed-boot"), Counted::kMessages) +
                            "inbox-import: standard input: is closed; nothing to read\n");
  EXPECT_EQ(NamesOf(InboxFilesOf(PathOf("closed-boot"))),
            std::vector<std::string>{"Bob _947671200"});

  const std::string list = Source("list", file + "\n");
  // The first "-" belongs to --files-from and reads the list to its end; the second asks for a
  // message from the same input and finds it used up.
  const ProgramResult twice = Shell(
      "exec \"$HOST\" --boot \"$BOOT\" --files-from - - < \"$DIR/list\"", PathOf("twice-boot"));
  EXPECT_EQ(twice.status, 3) << twice.err;
  EXPECT_EQ(twice.err, ReportHead(1, 2, PathOf("twice-boot"), Counted::kMessages) +
                           "inbox-import: standard input: already read; it holds nothing more\n");
  EXPECT_EQ(NamesOf(InboxFilesOf(PathOf("twice-boot"))),
            std::vector<std::string>{"Bob _947671200"});

  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test itself.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  // The other side can be opened only after grantpt and unlockpt, so a failure of either skips the
  // rest; the two cases above have been checked by then.
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
    GTEST_SKIP() << "no pseudo-terminal to stand for one";
  // Copied into a string at once, since ptsname returns a buffer that a later call may overwrite.
  const std::string device = ::ptsname(terminal);
  // This side of the pair stays open until the host has finished, because closing it would hang up
  // the device that the host has as its input.
  const ProgramResult typed =
      Shell("exec \"$HOST\" --boot \"$BOOT\" - \"$DIR/file.eml\" < '" + device + "'",
            PathOf("typed-boot"));
  ::close(terminal);
  EXPECT_EQ(typed.status, 3) << typed.err;
  EXPECT_NE(typed.err.find("inbox-import: standard input: is a terminal"), std::string::npos)
      << typed.err;
  EXPECT_EQ(NamesOf(InboxFilesOf(PathOf("typed-boot"))), std::vector<std::string>{"Bob _947671200"})
      << "the rest is converted";
}

TEST_F(LinuxMailTest, CrLfIsGivenToFilesWithLineFeedsOnly) {
  const std::string lineFeeds = Source("lf.eml", kQuoting);
  const std::string crLf = Source("crlf.eml", CrLf(kSecond));
  // One CR LF line among line feeds is enough to make the file count as mixed, and --crlf then
  // leaves all of it alone.
  const std::string mixed = Source("mixed.eml", kSecond + "A last line from elsewhere.\r\n");
  const ProgramResult run = Host({"--crlf", lineFeeds, crLf, mixed}, Boot());
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expectedTrace;
  // Only the first file changes. The third is expected exactly as written, its earlier lines still
  // ending in line feeds.
  const InboxFiles expected = ExpectedInbox(
      {CrLf(kQuoting), CrLf(kSecond), kSecond + "A last line from elsewhere.\r\n"}, &expectedTrace);
  EXPECT_EQ(run.out, expectedTrace);
  EXPECT_TRUE(InboxFilesOf(Boot()) == expected);
  EXPECT_EQ(InboxFilesOf(Boot()).at("Ann Example _947599500").bytes, CrLf(kQuoting));
  EXPECT_EQ(run.err, ReportHead(3, 3, Boot())) << "no hint: --crlf was given";
}

}  // namespace
