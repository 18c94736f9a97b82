// SPDX-License-Identifier: MIT
// inbox-list run as a program over inboxes made for each case: the lines
// and JSON it prints, what it says on standard error, its exit status.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/InboxListSupport.h"

namespace {

// 2000-01-11 15:05 in the test zone (14:05 UTC).
constexpr int32_t kLunchTime = 947599500;

// One inbox, a way to list it, and what the listing shows.
struct InboxCase {
  const char* what;
  // Runs on the test's own fixture before the listing. It returns void, which the ASSERT_ macros
  // inside some of these functions require.
  std::function<void(InboxListTest&)> fill;
  std::vector<std::string> arguments;
  // "%I" stands for the inbox's path in the expected output.
  std::string out;
  // Compared in full, so an empty string means that nothing may be printed on standard error. "%I"
  // is replaced here too.
  std::string err;
  // 1 where an attribute could not be read, even though the rest is still listed; otherwise 0.
  int status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InboxCase. Without it a failing case would be printed as raw bytes instead of its description.
void PrintTo(const InboxCase& c, std::ostream* out) { *out << c.what; }

// Takes the text by value, so the shared table of cases stays unchanged.
std::string WithInbox(std::string text, const std::string& inbox) {
  // The search goes on after the inserted path, so a path that itself holds "%I" is not expanded
  // again and the loop ends. With the inbox "/t/in", "%I/odd" becomes "/t/in/odd" and the next
  // search starts at 5.
  for (size_t at = text.find("%I"); at != std::string::npos; at = text.find("%I", at))
    text.replace(at, 2, inbox), at += inbox.size();
  return text;
}

// Keys stand in byte order, which puts "file" after the capitals. The space ending "Box Owner " is
// kept here, while the plain listing drops it. The newline has its own literal because a raw
// string would keep the backslash. This must be defined above kInboxCases, which copies it during
// initialization.
const std::string kOrdinaryJsonLine =
    R"({"BEOS:TYPE":"text/x-email","MAIL:from":"Box Owner <box@example.org>",)"
    R"("MAIL:has_attachment":0,"MAIL:name":"Box Owner ","MAIL:status":"New",)"
    R"("MAIL:subject":"Lunch","MAIL:when":947599500,"file":"%I/Box Owner _947599500"})"
    "\n";

// The newer message is added first, so the order in which files are made differs from the
// oldest-first order expected.
void FillOrdinary(InboxListTest& test) {
  test.AddFile("Box Owner _947599500",
               Message("Box Owner ", "Box Owner <box@example.org>", "Lunch", kLunchTime));
  // Time 1000 is 16 minutes 40 seconds after the epoch, shown as 01:16 in the test zone, an hour
  // ahead of UTC. The final true marks an attachment, which the listing shows as "@".
  test.AddFile("Ada _1000", Message("Ada", "ada@example.org", "Engines", 1000, true));
}

// A sender and a subject in encoded words, and a plain message.
void FillEncoded(InboxListTest& test) {
  test.AddFile("Jos _947599500",
               Message("=?ISO-8859-1?Q?Jos=E9?=", "=?ISO-8859-1?Q?Jos=E9?= <jose@example.org>",
                       "=?UTF-8?B?UXVhcnRlcmx5IOKAkyBmaWd1cmVz?=", kLunchTime));
  // Matches neither filter used with this inbox, so a filter that let everything through would
  // show an extra line.
  test.AddFile("Ada _1000", Message("Ada", "ada@example.org", "Engines", 1000));
}

// Rows are filled in by position: description, fill, arguments, output, errors, status. A field
// added to InboxCase needs its value at the same place in the rows.
const InboxCase kInboxCases[] = {
    {"ordinary messages, oldest first",
     FillOrdinary,
     {},
     Line("New", "1970-01-01 01:16", "Ada", "Engines @") +
         Line("New", "2000-01-11 15:05", "Box Owner", "Lunch"),
     "",
     0},
    {"newest first",
     FillOrdinary,
     {"-r"},
     Line("New", "2000-01-11 15:05", "Box Owner", "Lunch") +
         Line("New", "1970-01-01 01:16", "Ada", "Engines @"),
     "",
     0},
    {"ordinary messages as JSON",
     FillOrdinary,
     {"--json", "--subject", "lunch"},
     kOrdinaryJsonLine,
     "",
     0},
    {"the sender is the address when the name is empty",
     [](InboxListTest& test) {
       std::vector<StoredAttribute> attributes = Message("", "x@example.org", "Hi", 5);
       test.AddFile("msg", attributes);
     },
     {},
     Line("New", "1970-01-01 01:00", "x@example.org", "Hi"),
     "",
     0},
    {"a value kept in the sidecar",
     [](InboxListTest& test) {
       // The subject is 70,005 bytes long so that it goes to the sidecar; a short one could stay
       // with the file and leave that path untested. The expected line is cut to 80 characters
       // before its newline is added.
       test.AddFile("Big _7",
                    Message("Big", "big@example.org", "Long " + std::string(70000, 'x'), 7));
       ASSERT_TRUE(PathExists(test.Inbox() + "/.attributes/Big _7/MAIL:subject"));
     },
     {"--width", "80"},
     Line("New", "1970-01-01 01:00", "Big", "Long " + std::string(70000, 'x')).substr(0, 80) + "\n",
     "",
     0},
    {"a file without attributes is no message",
     [](InboxListTest& test) { test.AddFile("plain", {}); },
     {},
     "",
     "",
     0},
    {"a file without attributes, with --all, is shown by its name",
     [](InboxListTest& test) { test.AddFile("plain", {}); },
     {"--all"},
     Line("", "", "", "plain"),
     "",
     0},
    {"another file type is no message",
     [](InboxListTest& test) {
       std::vector<StoredAttribute> attributes = Message("Ann", "ann@example.org", "Notes", 9);
       // Relies on Message() putting the file type first. The length 11 takes in the terminating
       // NUL after the ten characters of "text/plain".
       attributes[0] = {"BEOS:TYPE", B_MIME_STRING_TYPE, std::string("text/plain", 11)};
       test.AddFile("notes", attributes);
     },
     {},
     "",
     "",
     0},
    {"another file type with --all",
     [](InboxListTest& test) {
       std::vector<StoredAttribute> attributes = Message("Ann", "ann@example.org", "Notes", 9);
       attributes[0] = {"BEOS:TYPE", B_MIME_STRING_TYPE, std::string("text/plain", 11)};
       test.AddFile("notes", attributes);
     },
     {"-a"},
     Line("New", "1970-01-01 01:00", "Ann", "Notes"),
     "",
     0},
    {"an attribute that cannot be read",
     [](InboxListTest& test) {
       std::vector<StoredAttribute> attributes = Message("Cy", "cy@example.org", "", 11);
       // Depends on the order in which Message() builds its list: index 3 must stay the subject.
       // Removing it leaves the raw write below as the only source of MAIL:subject.
       attributes.erase(attributes.begin() + 3);  // the subject
       const std::string path = test.AddFile("Cy _11", attributes);
       test.SetRawAttribute(path, "MAIL:subject", "ab");
     },
     {},
     Line("New", "1970-01-01 01:00", "Cy", ""),
     "inbox-list: %I/Cy _11: MAIL:subject: " + std::string(StatusText(B_BAD_TYPE)) + "\n",
     1},
    {"an attribute that cannot be read, as JSON",
     [](InboxListTest& test) {
       const std::string path = test.AddFile("Cy _11", {MailType(), Time(11)});
       // The unreadable attribute is left out of the object and reported on standard error only,
       // so standard output remains valid JSON.
       test.SetRawAttribute(path, "MAIL:subject", "ab");
     },
     {"--json"},
     R"({"BEOS:TYPE":"text/x-email","MAIL:when":11,"file":"%I/Cy _11"})"
     "\n",
     "inbox-list: %I/Cy _11: MAIL:subject: " + std::string(StatusText(B_BAD_TYPE)) + "\n",
     1},
    {"a file type that cannot be read may be a message",
     [](InboxListTest& test) {
       const std::string path = test.AddFile("odd", {Text("MAIL:subject", "Odd"), Time(3)});
       // Unlike a readable type of another kind, an unreadable one does not exclude the file: it
       // is listed without --all, and the exit status becomes 1.
       test.SetRawAttribute(path, "BEOS:TYPE", "M");
     },
     {},
     Line("", "1970-01-01 01:00", "", "Odd"),
     "inbox-list: %I/odd: BEOS:TYPE: " + std::string(StatusText(B_BAD_TYPE)) + "\n",
     1},
    {"bytes that are not UTF-8",
     [](InboxListTest& test) {
       // A lone E9 gives one replacement character. F0 cannot be followed by 80, so F0 80 80 gives
       // three, one for each byte. E2 82 is a valid start cut short and gives one. Padding counts
       // characters, not bytes.
       test.AddFile("bad",
                    Message("Jos\xE9", "j@example.org", "caf\xE9 \xF0\x80\x80x \xE2\x82", 1));
     },
     {},
     "New       1970-01-01 01:00  Jos\xEF\xBF\xBD                    caf\xEF\xBF\xBD "
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx \xEF\xBF\xBD\n",
     "",
     0},
    // As mail readers show them: decoded on the terminal; the stored bytes
    // and the decoded texts in JSON; filters match either.
    {"encoded words",
     FillEncoded,
     {"--from", "jos\xC3\xA9*"},
     "New       2000-01-11 15:05  Jos\xC3\xA9                    Quarterly \xE2\x80\x93 figures\n",
     "",
     0},
    {"encoded words, as JSON",
     FillEncoded,
     {"--json", "--subject", "*=?UTF-8?B?*"},
     R"({"BEOS:TYPE":"text/x-email","MAIL:from":"=?ISO-8859-1?Q?Jos=E9?= <jose@example.org>",)"
     R"("MAIL:has_attachment":0,"MAIL:name":"=?ISO-8859-1?Q?Jos=E9?=","MAIL:status":"New",)"
     R"("MAIL:subject":"=?UTF-8?B?UXVhcnRlcmx5IOKAkyBmaWd1cmVz?=","MAIL:when":947599500,)"
     "\"decoded\":{\"MAIL:from\":\"Jos\xC3\xA9 <jose@example.org>\",\"MAIL:name\":\"Jos\xC3\xA9\","
     "\"MAIL:subject\":\"Quarterly \xE2\x80\x93 figures\"},\"file\":\"%I/Jos _947599500\"}\n",
     "",
     0},
    {"bytes that are not UTF-8, as JSON",
     [](InboxListTest& test) {
       test.AddFile("bad", {MailType(), Text("MAIL:subject", "caf\xE9 \xF0\x80\x80x \xE2\x82")});
     },
     {"--json"},
     "{\"BEOS:TYPE\":\"text/x-email\",\"MAIL:subject\":\"caf\xEF\xBF\xBD "
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx \xEF\xBF\xBD\",\"file\":\"%I/bad\"}\n",
     "",
     0},
    {"control characters",
     [](InboxListTest& test) {
       // Escaping keeps a stored value from breaking the line or sending the terminal a control
       // sequence. The backslash is doubled so that escapes stay unambiguous, and C2 85 is the
       // control character U+0085.
       test.AddFile("ctl", Message("Eve\r\n", "e@example.org", "a\tb\x1B[31mred\\ \xC2\x85", 1));
     },
     {},
     "New       1970-01-01 01:00  Eve\\r\\n                 a\\tb\\x1B[31mred\\\\ \\u0085\n",
     "",
     0},
    {"control characters, as JSON",
     [](InboxListTest& test) {
       test.AddFile("ctl", {MailType(), Text("MAIL:subject", "a\tb\x1B[31m\"red\"\\")});
     },
     {"--json"},
     R"({"BEOS:TYPE":"text/x-email","MAIL:subject":"a\tb\u001b[31m\"red\"\\","file":"%I/ctl"})"
     "\n",
     "",
     0},
    {"values of other types and sizes, as JSON",
     [](InboxListTest& test) {
       // A value whose size does not fit its type, like this two-byte time, falls back to base64
       // with its type. The type is written as four letters where they are printable, otherwise in
       // hexadecimal. The icon needs its explicit length because it begins with a NUL.
       test.AddFile("odd", {MailType(),
                            {"MAIL:when", B_TIME_TYPE, "\x01\x02"},
                            {"MAIL:icon", 0x49434F4E, std::string("\x00\xFF\x10", 3)},
                            {"MAIL:level", B_INT32_TYPE, Int32Bytes(-5)},
                            {"MAIL:code", 0x00000001, "abcd"}});
     },
     {"--json"},
     R"({"BEOS:TYPE":"text/x-email","MAIL:code":{"base64":"YWJjZA==","type":"0x00000001"},)"
     R"("MAIL:icon":{"base64":"AP8Q","type":"ICON"},"MAIL:level":-5,)"
     R"("MAIL:when":{"base64":"AQI=","type":"TIME"},"file":"%I/odd"})"
     "\n",
     "",
     0},
    {"hidden message names are listed; leftovers, folders and links are not",
     [](InboxListTest& test) {
       test.AddFile(".Hid _1", Message(".Hid ", "h@example.org", "Hidden", 1));
       // What a program stopped before naming its file left.
       test.AddFile(".%unnamed-12-0-345", Message("Left", "l@example.org", "Left", 1));
       const std::string folder = test.Inbox() + "/folder";
       ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
       test.AddFile("Kim _2", Message("Kim", "k@example.org", "Kept", 2));
       // The target is relative to the inbox, so the link leads to a real message; following it
       // would list Kim twice.
       ASSERT_EQ(::symlink("Kim _2", (test.Inbox() + "/link").c_str()), 0);
       // Opening a pipe for reading normally blocks until a writer comes, so a listing that opened
       // it like a file could hang.
       ASSERT_EQ(::mkfifo((test.Inbox() + "/pipe").c_str(), 0600), 0);
       // A value too large for the file system puts a sidecar folder here.
       test.AddFile("Lee _3", {MailType(), Time(3), Text("MAIL:to", std::string(70000, 't'))});
       // Makes sure the sidecar folder exists, or its absence from the listing would prove
       // nothing.
       ASSERT_TRUE(PathExists(test.Inbox() + "/.attributes"));
     },
     {"--all"},
     Line("New", "1970-01-01 01:00", ".Hid", "Hidden") +
         Line("New", "1970-01-01 01:00", "Kim", "Kept") + Line("", "1970-01-01 01:00", "", ""),
     "",
     0},
};

// Adds only the parameter interface, since InboxListTest is already a fixture; TestWithParam would
// bring in a second ::testing::Test base.
class InboxCaseTest : public InboxListTest, public ::testing::WithParamInterface<InboxCase> {};

TEST_P(InboxCaseTest, ListsTheInboxAsExpected) {
  const InboxCase& c = GetParam();
  c.fill(*this);
  // A failed ASSERT_ inside fill leaves only that function, so the test has to stop here itself
  // rather than list a half-made inbox.
  if (HasFatalFailure()) return;
  const ProgramResult result = List(c.arguments);
  // EXPECT_ rather than ASSERT_, so one run reports differences in output, errors and status
  // together.
  EXPECT_EQ(result.out, WithInbox(c.out, Inbox())) << c.what;
  EXPECT_EQ(result.err, WithInbox(c.err, Inbox())) << c.what;
  EXPECT_EQ(result.status, c.status) << c.what;
}

// Tests are numbered by their row, from 0, so a row inserted in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Inboxes, InboxCaseTest, ::testing::ValuesIn(kInboxCases));

}  // namespace
