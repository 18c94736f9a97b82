// Mail as Linux keeps it, through the host end to end: mboxes, files with
// line feeds only, a message on standard input, maildir folders, and the
// hints. Every inbox is checked on its files' bytes and attributes,
// against the inbox that the same messages make as separate CR LF files.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Given to each run, so that the machine's own zone has no part in the seconds the tests expect in
// names and in MAIL:when.
const char kZone[] = "TZ=UTC";

std::string Text(const std::string& value) { return StoredValue("CSTR", value + '\0'); }

// Every line feed made CR LF, as the expected texts are written.
std::string CrLf(const std::string& text) {
  // Looks at no carriage return already there: "a\r\n" would become "a\r\r\n", so this is for
  // texts with line feeds only.
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

// What a test compares of one inbox file. The attributes are raw values by name, so a missing,
// added or changed one makes two files unequal.
struct InboxFile {
  std::string bytes;
  std::map<std::string, std::string> attributes;
  bool operator==(const InboxFile& other) const {
    return bytes == other.bytes && attributes == other.attributes;
  }
};
using InboxFiles = std::map<std::string, InboxFile>;

// Keyed by file name, so readdir's order does not matter and comparing two inboxes compares names,
// bytes and attributes at once. A folder that cannot be opened gives an empty inbox.
InboxFiles InboxOf(const std::string& boot) {
  InboxFiles inbox;
  const std::string folder = boot + "/home/mail/in";
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (struct dirent* item = ::readdir(listing)) {
      if (item->d_name[0] == '.') continue;
      const std::string path = folder + "/" + item->d_name;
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

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The messages of the mbox below, as the add-on should be handed them.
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

// Holds three messages: kQuoting, an envelope line with nothing after it, and kSecond. Each quoted
// From line has one ">" more than in kQuoting: ">>From deeper." must come out as ">From deeper.".
// "From time to time" follows no empty line, so it starts no message. The one empty line before
// the next envelope line belongs to the mbox and is left out of the message, while the two inside
// the first text stay.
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
    "From time to time, inside a paragraph.\n"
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

// Ways of reading mail are checked by two runs: Host or Shell fills one boot folder, ExpectedInbox
// fills another from the same messages as plain files, and InboxOf reads both for comparison.
// Files made with Source must also be unchanged at the end.
class LinuxMailTest : public TempFolderTest {
 protected:
  void TearDown() override {
    for (const auto& [path, snapshot] : sources_)
      EXPECT_TRUE(SnapshotOf(path) == snapshot) << path << " changed";
    TempFolderTest::TearDown();
  }

  // Writes a source file and remembers it, to check at the end that it
  // did not change.
  std::string Source(const std::string& name, const std::string& bytes) {
    const std::string path = WriteFile(name, bytes);
    sources_[path] = SnapshotOf(path);
    return path;
  }

  // The runs find their inbox folder made, so that the host says nothing
  // about making it.
  ProgramResult Host(std::vector<std::string> arguments, const std::string& boot) const {
    MakeInbox(boot);
    arguments.insert(arguments.begin(), {HOST_PROGRAM, "--boot", boot});
    return Spawn(arguments);
  }

  // Runs a shell command line; $HOST, $BOOT and $DIR name the program, a
  // boot folder and the test's folder.
  ProgramResult Shell(const std::string& commandLine, const std::string& boot,
                      std::vector<std::string> environment = {}) const {
    // The paths reach the command line as variables, so a line that puts them in double quotes
    // takes each as one word, spaces and all. Where the line ends in an exec of the host, the
    // status is the host's.
    MakeInbox(boot);
    environment.insert(environment.end(),
                       {"HOST=" + std::string(HOST_PROGRAM), "BOOT=" + boot, "DIR=" + Folder()});
    return Spawn({"/bin/sh", "-c", commandLine}, environment);
  }

  // What the host makes of the texts as separate files, each handed as it
  // is: the inbox every other way of reading them must match.
  InboxFiles ExpectedInbox(const std::vector<std::string>& texts, std::string* trace = nullptr) {
    // Each call counts expected_ up and uses it in the names of the boot folder and the files: the
    // first makes expected-1-0 and expected-1-1 for expected-boot-1. A second call in one test
    // thus starts with an empty inbox, where no earlier file can push a name's number up. The
    // order of the texts matters where two would get the same name.
    const std::string boot = PathOf("expected-boot-" + std::to_string(++expected_));
    std::vector<std::string> arguments;
    for (size_t i = 0; i < texts.size(); ++i)
      arguments.push_back(
          WriteFile("expected-" + std::to_string(expected_) + "-" + std::to_string(i), texts[i]));
    const ProgramResult run = Host(arguments, boot);
    EXPECT_EQ(run.status, 0) << run.err;
    if (trace != nullptr) *trace = run.out;
    return InboxOf(boot);
  }

 private:
  static void MakeInbox(const std::string& boot) {
    EXPECT_EQ(::system(("mkdir -p '" + boot + "/home/mail/in'").c_str()), 0) << boot;
  }

  ProgramResult Spawn(const std::vector<std::string>& command,
                      std::vector<std::string> environment = {}) const {
    environment.insert(environment.end(),
                       {kZone, "HOME=" + PathOf("home"), "XDG_DATA_HOME=" + PathOf("xdg")});
    return RunProgram(command, "", environment);
  }

  std::map<std::string, FileSnapshot> sources_;
  int expected_ = 0;
};

TEST_F(LinuxMailTest, TheMessagesOfAnMboxBecomeInboxMessagesWithCrLf) {
  const std::string mbox = Source("inbox", kMbox);
  const ProgramResult run = Host({"--mbox", mbox}, Boot());
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expectedTrace;
  const InboxFiles expected = ExpectedInbox({CrLf(kQuoting), CrLf(kSecond)}, &expectedTrace);
  EXPECT_EQ(run.out, expectedTrace) << "one selection: one Started, one Finished";
  EXPECT_EQ(CountOf(run.out, "Started\n"), 1u);

  const InboxFiles inbox = InboxOf(Boot());
  // 947581500 is 09:05:00 on 11 January 2000 read as UTC: the -0500 of the Date line does not move
  // it. Bob's 947671200 is 10:00:00 on the next day.
  EXPECT_EQ(NamesOf(inbox), (std::vector<std::string>{"Ann Example _947581500", "Bob _947671200"}));
  EXPECT_TRUE(inbox == expected);
  const InboxFile& ann = inbox.at("Ann Example _947581500");
  EXPECT_EQ(ann.bytes, CrLf(kQuoting));
  EXPECT_EQ(ann.attributes.at("MAIL:from"), Text("Ann Example <ann@example.org>"));
  EXPECT_EQ(ann.attributes.at("MAIL:to"), Text("Bob <bob@example.org>"));
  EXPECT_EQ(ann.attributes.at("MAIL:subject"), Text("Quoting"));
  EXPECT_EQ(ann.attributes.at("MAIL:when"), StoredValue("TIME", Int32Bytes(947581500)));
  EXPECT_EQ(inbox.at("Bob _947671200").bytes, CrLf(kSecond));
  // Messages are numbered as they stand in the mbox. The empty one is 2, which makes Bob's message
  // number 3 of the file though it is the second converted.
  EXPECT_EQ(run.err, "inbox-import: " + mbox + ", message 2: empty message; nothing to convert\n");
}

TEST_F(LinuxMailTest, AnMboxWithCrLfLineEndsGivesTheSameMessages) {
  // The mbox's envelope, quoted and empty lines now end in CR LF too and have to be recognised all
  // the same. --crlf is not given, so the carriage returns of the messages are the mbox's own.
  const std::string mbox = Source("crlf-inbox", CrLf(kMbox));
  const ProgramResult run = Host({"--mbox", mbox}, Boot());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(InboxOf(Boot()) == ExpectedInbox({CrLf(kQuoting), CrLf(kSecond)}));
  EXPECT_NE(run.err.find(mbox + ": an mbox with CR LF line ends; its messages keep them\n"),
            std::string::npos)
      << run.err;
}

TEST_F(LinuxMailTest, AMaildirIsWalkedWithRecursiveAndItsTmpLeftOut) {
  ASSERT_EQ(::system(("mkdir -p '" + PathOf("Maildir/cur") + "' '" + PathOf("Maildir/new") + "' '" +
                      PathOf("Maildir/tmp") + "' '" + PathOf("Maildir/.Trash/cur") + "'")
                         .c_str()),
            0);
  const std::string seen = "From: Seen <seen@x>\nSubject: read already\n\nOld.\n";
  const std::string fresh = "From: Fresh <fresh@x>\nSubject: new\n\nNew.\n";
  const std::string crLf = "From: Windows <win@x>\r\nSubject: as it is\r\n\r\nKept.\r\n";
  Source("Maildir/cur/1000.1.host:2,S", seen);
  Source("Maildir/cur/1001.1.host:2,", crLf);
  Source("Maildir/new/1002.1.host", fresh);
  Source("Maildir/tmp/1003.1.host", "From: Half <half@x>\nSubj");
  Source("Maildir/.Trash/cur/1004.1.host:2,T", "From: Trashed <t@x>\n\nGone.\n");
  Source("Maildir/.uidvalidity", "1\n");

  const ProgramResult run = Host({"-r", "--crlf", PathOf("Maildir")}, Boot());
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expectedTrace;
  // Three of the six files: what is in tmp, the folder .Trash and the file .uidvalidity are left
  // out. The others come in the order cur/1000, cur/1001, new/1002, and the one that had CR LF
  // already is expected unchanged.
  const InboxFiles expected = ExpectedInbox({CrLf(seen), crLf, CrLf(fresh)}, &expectedTrace);
  EXPECT_EQ(run.out, expectedTrace) << "in the byte order of the paths";
  const InboxFiles inbox = InboxOf(Boot());
  EXPECT_EQ(NamesOf(inbox), (std::vector<std::string>{"Fresh _0", "Seen _0", "Windows _0"}));
  EXPECT_TRUE(inbox == expected);
  EXPECT_EQ(inbox.at("Seen _0").attributes.at("MAIL:subject"), Text("read already"));
  EXPECT_EQ(run.err, "");

  const ProgramResult flat = Host({PathOf("Maildir")}, PathOf("flat-boot"));
  EXPECT_NE(flat.out.find("Getting size goofed\n"), std::string::npos)
      << "without -r the folder goes to the add-on as it is";
  EXPECT_NE(flat.err.find("-r"), std::string::npos) << flat.err;
}

TEST_F(LinuxMailTest, AMessageOrAnMboxFromAPipe) {
  const std::string message = Source("message", kSecond);
  const std::string mbox = Source("mbox", kMbox);
  const ProgramResult one =
      Shell("cat \"$DIR/message\" | exec \"$HOST\" --boot \"$BOOT\" --crlf -", PathOf("one-boot"));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_TRUE(InboxOf(PathOf("one-boot")) == ExpectedInbox({CrLf(kSecond)}));
  EXPECT_EQ(one.err, "");

  // 2>&1 joins the host's messages to its trace, so the texts are looked for in `out`. The file
  // named before "-" is no mbox and is passed over: its message, the same as kSecond, is not in
  // the inbox a second time.
  const ProgramResult many =
      Shell("cat \"$DIR/mbox\" | exec \"$HOST\" --boot \"$BOOT\" --mbox \"$DIR/message\" - 2>&1",
            PathOf("many-boot"));
  ASSERT_EQ(many.status, 0) << many.out;
  EXPECT_NE(many.out.find("inbox-import: " + message + ": not an mbox"), std::string::npos);
  EXPECT_NE(many.out.find("inbox-import: standard input, message 2: empty message"),
            std::string::npos)
      << many.out;
  EXPECT_TRUE(InboxOf(PathOf("many-boot")) == ExpectedInbox({CrLf(kQuoting), CrLf(kSecond)}));

  const ProgramResult asItIs =
      Shell("cat \"$DIR/message\" | exec \"$HOST\" --boot \"$BOOT\" -", PathOf("as-is-boot"));
  ASSERT_EQ(asItIs.status, 0) << asItIs.err;
  EXPECT_TRUE(InboxOf(PathOf("as-is-boot")) == ExpectedInbox({kSecond}));
  EXPECT_NE(asItIs.err.find("1 file had line feeds but no carriage returns"), std::string::npos)
      << asItIs.err;
}

TEST_F(LinuxMailTest, StandardInputClosedATerminalOrReadAlready) {
  const std::string file = Source("file.eml", CrLf(kSecond));
  // "<&-" starts the host with descriptor 0 closed, not empty. The file named after "-" is still
  // converted.
  const ProgramResult closed =
      Shell("exec \"$HOST\" --boot \"$BOOT\" - \"$DIR/file.eml\" <&-", PathOf("closed-boot"));
  EXPECT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(closed.err, "inbox-import: standard input: is closed; nothing to read\n");
  EXPECT_EQ(NamesOf(InboxOf(PathOf("closed-boot"))), std::vector<std::string>{"Bob _947671200"});

  const std::string list = Source("list", file + "\n");
  // The first "-" reads the list of files from standard input to its end; the second names
  // standard input as a message, when nothing is left in it.
  const ProgramResult twice = Shell(
      "exec \"$HOST\" --boot \"$BOOT\" --files-from - - < \"$DIR/list\"", PathOf("twice-boot"));
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(twice.err, "inbox-import: standard input: already read; it holds nothing more\n");
  EXPECT_EQ(NamesOf(InboxOf(PathOf("twice-boot"))), std::vector<std::string>{"Bob _947671200"});

  // The terminal side can be opened only after grantpt and unlockpt. O_NOCTTY keeps the pair from
  // becoming this process's controlling terminal, and the descriptor stays open until the run is
  // over, as closing it would hang the terminal up.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
    GTEST_SKIP() << "no pseudo-terminal to stand for one";
  const std::string device = ::ptsname(terminal);
  const ProgramResult typed =
      Shell("exec \"$HOST\" --boot \"$BOOT\" - \"$DIR/file.eml\" < '" + device + "'",
            PathOf("typed-boot"));
  ::close(terminal);
  EXPECT_EQ(typed.status, 0) << typed.err;
  EXPECT_NE(typed.err.find("inbox-import: standard input: is a terminal"), std::string::npos)
      << typed.err;
  EXPECT_EQ(NamesOf(InboxOf(PathOf("typed-boot"))), std::vector<std::string>{"Bob _947671200"})
      << "the rest is converted";
}

TEST_F(LinuxMailTest, CrLfIsGivenToFilesWithLineFeedsOnly) {
  const std::string lineFeeds = Source("lf.eml", kQuoting);
  const std::string crLf = Source("crlf.eml", CrLf(kSecond));
  // A single CR LF line at the end is enough to leave the file's other line feeds as they are,
  // even with --crlf; the expected text is therefore the same bytes.
  const std::string mixed = Source("mixed.eml", kSecond + "A last line from elsewhere.\r\n");
  const ProgramResult run = Host({"--crlf", lineFeeds, crLf, mixed}, Boot());
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expectedTrace;
  const InboxFiles expected = ExpectedInbox(
      {CrLf(kQuoting), CrLf(kSecond), kSecond + "A last line from elsewhere.\r\n"}, &expectedTrace);
  EXPECT_EQ(run.out, expectedTrace);
  EXPECT_TRUE(InboxOf(Boot()) == expected);
  EXPECT_EQ(InboxOf(Boot()).at("Ann Example _947581500").bytes, CrLf(kQuoting));
  EXPECT_EQ(run.err, "") << "no hint: --crlf was given";
}

TEST_F(LinuxMailTest, HintsNameTheOptionOnceAtTheEnd) {
  const std::string first = Source("first.eml", kQuoting);
  const std::string second = Source("second.eml", kSecond);
  const std::string crLf = Source("crlf.eml", CrLf(kSecond));
  // With CR LF ends the mbox counts for its own hint alone; the two files counted in the other are
  // first.eml and second.eml.
  const std::string mbox = Source("inbox", CrLf(kMbox));
  const std::string lineFeedHint =
      "inbox-import: 2 files had line feeds but no carriage returns, so their header values "
      "came out empty or run together; --crlf hands such files over with CR LF line ends\n";
  const std::string mboxHint =
      "inbox-import: 1 file looked like an mbox (messages each after a \"From \" line) and "
      "became one message; --mbox converts the messages one by one\n";

  const ProgramResult plain = Host({first, crLf, mbox, second}, Boot());
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, lineFeedHint + mboxHint);
  EXPECT_EQ(NamesOf(InboxOf(Boot())).size(), 4u) << "the files themselves are handed as they are";

  const ProgramResult crLfGiven = Host({"--crlf", first, crLf, mbox, second}, PathOf("b2"));
  EXPECT_EQ(crLfGiven.err, mboxHint);
  const ProgramResult both = Host({"--crlf", "--mbox", mbox}, PathOf("b3"));
  EXPECT_EQ(both.err.find("hands such files"), std::string::npos) << both.err;
  EXPECT_EQ(both.err.find("converts the messages"), std::string::npos) << both.err;
}

TEST_F(LinuxMailTest, BadInputIsToldAndTheRestConverted) {
  const std::string empty = Source("empty", "");
  const std::string text = Source("text", kSecond);
  // The NUL is in message 1, which is left out; message 2 of the same file is kSecond and is
  // converted. One bad message does not cost the rest of its mbox.
  const std::string nul = Source(
      "nul", "From a\nFrom: Nul <n@x>\n\nA" + std::string(1, '\0') + "B\n\nFrom b\n" + kSecond);
  const std::string cut = "From: Cut <cut@x>\nSubject: cut\n\nThe disk filled up in the mid";
  const std::string truncated = Source("truncated", "From a\n" + kSecond + "\nFrom b\n" + cut);
  const std::string last = Source("last", kMbox);
  const ProgramResult run =
      Host({"--mbox", empty, text, nul, PathOf("missing"), truncated, last}, Boot());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "inbox-import: " + empty +
                         ": empty; no message in it\n"
                         "inbox-import: " +
                         text +
                         ": not an mbox: it does not begin with a \"From \" line\n"
                         "inbox-import: " +
                         nul +
                         ", message 1: holds NUL bytes, which would cut its text "
                         "short; not converted\n"
                         "inbox-import: " +
                         PathOf("missing") +
                         ": No such file or directory\n"
                         "inbox-import: " +
                         truncated +
                         ", message 2: the file ends inside this message, in "
                         "the middle of a line; converted as it stands\n"
                         "inbox-import: " +
                         last + ", message 2: empty message; nothing to convert\n");
  // In the order read: message 2 of nul, messages 1 and 2 of truncated, then messages 1 and 3 of
  // last. The inputs empty, text and missing give nothing.
  const InboxFiles expected =
      ExpectedInbox({CrLf(kSecond), CrLf(kSecond), CrLf(cut), CrLf(kQuoting), CrLf(kSecond)});
  EXPECT_TRUE(InboxOf(Boot()) == expected);
  EXPECT_EQ(InboxOf(Boot()).at("Cut _0").bytes, CrLf(cut));
  // Three messages from Bob have the same date, 947671200; where that name is taken the number
  // goes up by one, to 947671201 and 947671202.
  EXPECT_EQ(NamesOf(InboxOf(Boot())),
            (std::vector<std::string>{"Ann Example _947581500", "Bob _947671200", "Bob _947671201",
                                      "Bob _947671202", "Cut _0"}));
}

TEST_F(LinuxMailTest, HelpNamesTheWaysOfReading) {
  const ProgramResult run = Host({"--help"}, Boot());
  EXPECT_EQ(run.status, 0);
  for (const char* mention : {"--crlf", "--mbox", "-r, --recursive", "\"-\"", "tmp"})
    EXPECT_NE(run.out.find(mention), std::string::npos) << mention << "\n" << run.out;
}

// An mbox of `count` messages of about 1 KiB, and one of `largeBytes`
// among them when that is not 0.
std::string ManyMessages(int count, size_t largeBytes = 0) {
  // Each pass adds 48 bytes, so 22 passes make a body of 1056. Its ">From" lines keep the
  // unquoting at work.
  std::string body;
  while (body.size() < 1024) body += "A line of the weekly report.\n>From the archive.\n";
  std::string mbox;
  for (int i = 0; i < count; ++i) {
    mbox += "From sender" + std::to_string(i) + "@x Tue Jan 11 09:05:00 2000\n";
    mbox += "From: Sender" + std::to_string(i) + " <s@x>\nSubject: report\n\n";
    // The large message takes the place of number 500 of 1000, counted from 0, so that small ones
    // come before and after it. It is a single line of that many bytes.
    mbox += i == count / 2 && largeBytes > 0 ? std::string(largeBytes, 'x') + "\n" : body;
    mbox += "\n";
  }
  return mbox;
}

// The host's largest resident set in KiB, as /usr/bin/time saw it.
long PeakKiB(const std::string& path) {
  // The figure is on the last line, as time writes a note before it when the command fails. The
  // search starts before the closing line feed: in "1234\n" it finds none and reads from the
  // start, in "note\n1234\n" it reads from after "note". Empty text gives 0, which the test
  // refuses.
  const std::string text = ReadFile(path);
  const size_t start = text.rfind('\n', text.size() > 1 ? text.size() - 2 : 0);
  return std::atol(text.c_str() + (start == std::string::npos ? 0 : start + 1));
}

// The copy of the message being converted lives in a memory file, outside
// the resident set; the add-on's own text of it is inside. Whatever the
// mbox's size, the host then holds about one message besides its own
// buffers.
TEST_F(LinuxMailTest, AnMboxIsReadAsAStreamInMemoryThatDoesNotGrowWithIt) {
  if (::access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/time to measure with";
  constexpr size_t kLarge = 32u << 20;
  // "many" has ten times the messages of "few"; "large" has as many as "few", one of them of 32
  // MiB. Each peak is compared with that of "few", which takes out what the host needs in any
  // case.
  const struct {
    const char* name;
    int count;
    size_t largeBytes;
  } mboxes[] = {{"few", 1000, 0}, {"many", 10000, 0}, {"large", 1000, kLarge}};
  std::map<std::string, long> peak;
  for (const auto& m : mboxes) {
    const std::string mbox = WriteFile(m.name, ManyMessages(m.count, m.largeBytes));
    const std::string peakFile = PathOf(std::string(m.name) + ".peak");
    // Freed memory that the address sanitizer holds back would look like
    // growth.
    std::string sanitizer = "ASAN_OPTIONS=quarantine_size_mb=0";
    if (const char* options = std::getenv("ASAN_OPTIONS"))
      sanitizer = std::string("ASAN_OPTIONS=") + options + ":quarantine_size_mb=0";
    // With -o the peak goes to a file of its own and does not mix with the host's standard error,
    // where time would write it otherwise.
    const ProgramResult run =
        Shell("exec /usr/bin/time -f %M -o \"$DIR/" + std::string(m.name) +
                  ".peak\" \"$HOST\" --boot \"$BOOT\" --mbox \"$DIR/" + m.name + "\"",
              PathOf(std::string("boot-") + m.name), {sanitizer});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << m.name;
    // One such line for each message shows that all of them were converted; a run that stopped
    // early would also show a low peak.
    EXPECT_EQ(CountOf(run.out, "MAIL:status: written\n"), static_cast<size_t>(m.count)) << m.name;
    peak[m.name] = PeakKiB(peakFile);
    EXPECT_GT(peak[m.name], 0) << m.name;
    RecordProperty(std::string("peakKiB-") + m.name, std::to_string(peak[m.name]));
  }
  EXPECT_LT(peak["many"] - peak["few"], 16 * 1024)
      << "peak " << peak["few"] << " KiB for 1,000 messages, " << peak["many"] << " KiB for 10,000";
  // kLarge is in bytes and the peaks are in KiB: three times 32 MiB comes to 98304 KiB, room for
  // three copies of the large message.
  EXPECT_LT(peak["large"] - peak["few"], static_cast<long>(3 * kLarge / 1024))
      << "peak " << peak["large"] << " KiB with a message of 32 MiB";
}

}  // namespace
