// SPDX-License-Identifier: MIT
// inbox-list's command line: which folders it lists, its exit statuses and
// messages, the width of its lines, and that listing changes nothing.
#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/InboxListSupport.h"

namespace {

// The built inbox-list program is run on folders made for each test, and its exit status, standard
// output and standard error are compared with the texts wanted. AddFile makes a file with the
// given attributes, List runs the program, and Line gives the row expected for a message. Wrong
// command lines and line widths are tables of cases, each run in turn by one test. Times are shown
// an hour ahead of UTC, so a message of second 1 is listed at 01:00. The last tests compare the
// whole boot tree before and after listing, and check how JSON gives a path that is not UTF-8.
struct UsageCase {
  std::vector<std::string> arguments;
  // For a query that cannot be read this also holds the query, its words joined by a space, and a
  // caret under the fault. In "from:ada (subject:x" the bracket follows 9 characters, and with the
  // indent of 2 the caret stands after 11 spaces.
  std::string err;  // the first line of what it says
};

// The words are getopt's, as in every program of the project.
const UsageCase kUsageCases[] = {
    {{"--bogus"}, "inbox-list: unrecognized option '--bogus'"},
    {{"-x"}, "inbox-list: invalid option -- 'x'"},
    {{"--sort"}, "inbox-list: option '--sort' requires an argument"},
    {{"-w"}, "inbox-list: option requires an argument -- 'w'"},
    {{"--sort", "day"},
     "inbox-list: unknown sort key 'day' (when or date, from, subject, size or name)"},
    {{"--width", "-3"}, "inbox-list: not a width: '-3'"},
    {{"--width", "8x"}, "inbox-list: not a width: '8x'"},
    {{"--since", "2000-02-30"}, "inbox-list: option --since: not a date: '2000-02-30'"},
    {{"--until", "2000-1-1"}, "inbox-list: option --until: not a date: '2000-1-1'"},
    {{"--until", "2000-01-011"}, "inbox-list: option --until: not a date: '2000-01-011'"},
    {{"--boot", ""}, "inbox-list: option '--boot' needs a folder"},
    {{"--folder", ""}, "inbox-list: option '--folder' needs a folder"},
    {{"--json=yes"}, "inbox-list: option '--json' doesn't allow an argument"},
    {{"--no-index", "body:engine"},
     "inbox-list: body: searches the text through the index, which --no-index leaves out"},
    {{"from:ada", "(subject:x"},
     "inbox-list: cannot read the query: a '(' without its ')'\n  from:ada (subject:x\n           "
     "^"},
    {{"frm:ada"}, "inbox-list: cannot read the query: no such prefix: 'frm:'\n  frm:ada\n  ^"},
};

// Status 2 is for a command line that cannot be used; a folder that cannot be read gives 1.
// Standard error is compared whole, so a second message or a missing hint fails too.
TEST_F(InboxListTest, AWrongCommandLineIsStatusTwoWithAHint) {
  for (const UsageCase& c : kUsageCases) {
    const ProgramResult result = List(c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments[0];
    EXPECT_EQ(result.out, "") << c.arguments[0];
    EXPECT_EQ(result.err, c.err + "\nTry 'inbox-list --help' for more information.\n")
        << c.arguments[0];
  }
}

TEST_F(InboxListTest, AQueryWordThatNamesAFolderIsRefusedWithTheHint) {
  const ProgramResult result = List({Inbox()});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("is a folder, and the words after the options are the query: list it "
                            "with --folder " +
                            Inbox()),
            std::string::npos)
      << result.err;
}

TEST_F(InboxListTest, HelpAndVersionGoToStandardOutput) {
  const ProgramResult help = List({"--help"});
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // help begins with the usage line.
  EXPECT_EQ(help.out.rfind(
                "Usage: inbox-list [--boot DIR] [--folder DIR]... [OPTION]... [QUERY]...\n", 0),
            0u)
      << help.out;
  EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const ProgramResult version = List({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("inbox-list ") + INBOX_IMPORT_VERSION + "\n");
}

TEST_F(InboxListTest, WithoutAFolderListsTheInboxOfTheDefaultBootFolder) {
  // The folders are made one by one, outermost first, since mkdir makes no parents.
  const std::string data = Folder() + "/data";
  const std::string inbox = data + "/inbox-import/boot/home/mail/in";
  for (const std::string& path :
       {data, data + "/inbox-import", data + "/inbox-import/boot", data + "/inbox-import/boot/home",
        data + "/inbox-import/boot/home/mail", inbox})
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
  AddFile("m", Message("", "a@x", "Default", 1), inbox);
  const std::string line = Line("New", "1970-01-01 01:00", "a@x", "Default");
  // Run without List, so that no option names a folder and the environment alone decides.
  const std::vector<std::string> listing = {INBOX_LIST_PROGRAM};

  const std::string cache = "XDG_CACHE_HOME=" + Folder() + "/cache";
  ProgramResult result = RunProgram(listing, "", {kListZone, cache, "XDG_DATA_HOME=" + data});
  EXPECT_EQ(result.out, line) << result.err;
  // Without XDG_DATA_HOME the same folder is found under HOME.
  ASSERT_EQ(::mkdir((Folder() + "/home").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((Folder() + "/home/.local").c_str(), 0755), 0);
  // The whole tree moves to .local/share under HOME, the place XDG names as the default. An empty
  // XDG_DATA_HOME has to count as unset for it to be found.
  ASSERT_EQ(::rename(data.c_str(), (Folder() + "/home/.local/share").c_str()), 0);
  result =
      RunProgram(listing, "", {kListZone, cache, "XDG_DATA_HOME=", "HOME=" + Folder() + "/home"});
  EXPECT_EQ(result.out, line) << result.err;

  // With both variables empty there is no place to derive the folder from, and the program must
  // say so instead of listing nothing.
  result = RunProgram(listing, "", {kListZone, "XDG_DATA_HOME=", "HOME="});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "inbox-list: no boot folder: set HOME or use --boot\n");
}

TEST_F(InboxListTest, ListsSeveralFoldersAsOne) {
  // The slash at the end is deliberate: the JSON path below is this text with "late" put after it,
  // without a second slash.
  const std::string other = Folder() + "/other/";
  ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
  AddFile("late", Message("", "late@x", "Late", 5000), other);
  AddFile("early", Message("", "early@x", "Early", 10));
  AddFile("middle", Message("", "middle@x", "Middle", 200), other);
  // "Late" has only a capital L, so the pattern must match without regard to case. The rows come
  // in order of time across both folders: 10 s is 01:00, 200 s is 01:03 and 5000 s, 1 h 23 min
  // after midnight UTC, is 02:23.
  const ProgramResult result = List({"--subject", "*l*", "--folder", Inbox(), "--folder", other});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, Line("New", "1970-01-01 01:00", "early@x", "Early") +
                            Line("New", "1970-01-01 01:03", "middle@x", "Middle") +
                            Line("New", "1970-01-01 02:23", "late@x", "Late"));
  // The paths are made from the folders as they were given.
  const ProgramResult json = List({"--json", "--from", "late@x", "--folder", other});
  EXPECT_NE(json.out.find("\"file\":\"" + other + "late\""), std::string::npos) << json.out;
}

TEST_F(InboxListTest, AFolderThatCannotBeReadIsNamedAndTheOthersListed) {
  AddFile("m", Message("", "a@x", "Kept", 1));
  const std::string missing = Folder() + "/missing";
  const std::string file = AddFile("not-a-folder", {}, Folder());
  // The good folder stands between the two bad ones, so stopping at the first failure would lose
  // its row. The messages follow the order of the options.
  const ProgramResult result = List({"--folder", missing, "--folder", Inbox(), "--folder", file});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, Line("New", "1970-01-01 01:00", "a@x", "Kept"));
  EXPECT_EQ(result.err, "inbox-list: " + missing + ": " + StatusText(B_ENTRY_NOT_FOUND) +
                            "\ninbox-list: " + file + ": " + StatusText(B_NOT_A_DIRECTORY) + "\n");
}

TEST_F(InboxListTest, NamesOnStandardErrorAreEscaped) {
  const std::string missing = Folder() + "/\x1B]0;PWNED\x07\xC2\x9B" + std::string("31m");
  const ProgramResult result = List({"--folder", missing});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "inbox-list: " + Folder() + "/\\x1B]0;PWNED\\x07\\u009B31m: " +
                            StatusText(B_ENTRY_NOT_FOUND) + "\n");
}

TEST_F(InboxListTest, AFolderUnderBootIsTheRealOne) {
  struct stat st;
  if (::stat("/boot", &st) != 0 || !S_ISDIR(st.st_mode)) GTEST_SKIP() << "no /boot here";
  // The platform takes "/boot" for the boot volume; a folder named on the
  // command line is the Linux one, which is read (its files may not be).
  const ProgramResult result = List({"--folder", "/boot"});
  // Only a complaint about the folder itself has a colon right after /boot; messages about files
  // inside it do not match.
  EXPECT_EQ(result.err.find("inbox-list: /boot: "), std::string::npos) << result.err;
}

// The subject given here is added after kLead, so it names just the part that the cut falls in.
struct WidthCase {
  const char* subject;
  bool attachment;
  std::vector<std::string> arguments;
  std::string expected;  // the line without its line feed
};

// The fixed columns take 52 where the sender has its whole column, from
// 72 columns on; every subject begins with 20 columns of kLead, so that
// the cuts fall after them. The CJK characters take two columns each.
const std::string kPrefix = "New       1970-01-01 01:00  a@x                     ";
const std::string kLead = "Subject begins here:";

// Before a case's own text stand 52 + 20 = 72 columns. At width 77, 5 are left: two CJK characters
// take 4 and a third does not fit, while 78 takes all three. The attachment's " @" is kept at the
// end and costs 2 of those 6, so the third character goes again. Width 0, like no width at all,
// cuts nothing.
const WidthCase kWidthCases[] = {
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
     false,
     {"-w", "77"},
     kPrefix + kLead + "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
     false,
     {"-w", "78"},
     kPrefix + kLead + "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
     true,
     {"-w", "78"},
     kPrefix + kLead + "\xE6\x97\xA5\xE6\x9C\xAC @"},
    // An escape is cut whole: "\x1B" takes four columns.
    {"ab\x1B", false, {"-w", "77"}, kPrefix + kLead + "ab"},
    {"ab\x1B", false, {"-w", "78"}, kPrefix + kLead + "ab\\x1B"},
    // e and a combining acute accent take one column.
    {"e\xCC\x81tude", false, {"-w", "75"}, kPrefix + kLead + "e\xCC\x81tu"},
    {"long subject", false, {"--width", "0"}, kPrefix + kLead + "long subject"},
    {"long subject", false, {}, kPrefix + kLead + "long subject"},
    // Narrower, the sender gives up columns to the subject.
    {"long subject", false, {"-w", "40"}, "New       1970-01-01 01:00  a@x    Subje"},
    {"long subject", false, {"-w", "20"}, "New       1970-01-01"},
};

TEST_F(InboxListTest, LinesAreCutToTheWidthAtCharacters) {
  for (const WidthCase& c : kWidthCases) {
    // The same name is used each time, so the listing stays a single line.
    AddFile("m", Message("", "a@x", kLead + c.subject, 1, c.attachment));
    const ProgramResult result = List(c.arguments);
    EXPECT_EQ(result.out, c.expected + "\n") << c.subject;
    EXPECT_EQ(result.status, 0) << c.subject;
  }
}

// Everything in a folder tree: each path's bytes, time and extended
// attributes.
std::map<std::string, std::string> TreeState(const std::string& folder) {
  std::map<std::string, std::string> state;
  DIR* listing = ::opendir(folder.c_str());
  // A folder that cannot be opened counts as empty.
  if (listing == nullptr) return state;
  while (const struct dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    // Following these two would make the recursion below endless.
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    // lstat describes a link itself, so a link is recorded and not followed.
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::string entry = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec);
    for (const auto& attribute : RawExtendedAttributes(path))
      entry += "\n" + attribute.first + "=" + attribute.second;
    if (S_ISDIR(st.st_mode)) {
      // Keys are full paths, so the entries of different folders cannot collide.
      for (const auto& inner : TreeState(path)) state.insert(inner);
    } else if (S_ISREG(st.st_mode)) {
      entry += "\n" + ReadFile(path);
    }
    // A folder's own time is kept too, so a file made and removed again while listing would show.
    state[path] = entry;
  }
  ::closedir(listing);
  return state;
}

TEST_F(InboxListTest, ListingChangesNothing) {
  AddFile("a", Message("A", "a@x", "Plain", 1));
  AddFile("b", Message("B", "b@x", "Sidecar", 2, true));
  // Adds to the same file b a value longer than the 65536 bytes Linux allows an extended
  // attribute, so it goes to the sidecar. The ASSERT below makes sure of that, or the comparison
  // would cover no sidecar.
  AddFile("b", {Text("MAIL:to", std::string(70000, 't'))});
  const std::string odd = AddFile("c", {MailType()});
  // Written raw, this value is a single byte. The runs below must end with status 1 and still
  // leave it as it is.
  SetRawAttribute(odd, "MAIL:subject", "x");
  const auto before = TreeState(Boot());
  ASSERT_TRUE(before.count(Inbox() + "/.attributes/b/MAIL:to"));
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"--json"}, {"--all", "--sort", "size"}}) {
    const ProgramResult result = List(arguments);
    EXPECT_EQ(result.status, 1) << result.err;
  }
  // One comparison after all three runs: a change made by one of them stays and is found here.
  EXPECT_EQ(TreeState(Boot()), before);
}

}  // namespace

namespace {

// RFC 4648 base64, with padding.
std::string Base64Of(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // `bits` counts the low bits of `held` not yet written. Older bits remain above them and are
  // masked off, or fall out of the unsigned shift.
  size_t bits = 0, held = 0;
  for (const unsigned char c : bytes) {
    held = (held << 8) | c;
    bits += 8;
    while (bits >= 6) text.push_back(kDigits[(held >> (bits -= 6)) & 0x3F]);
  }
  // One or two bytes left over leave 2 or 4 bits, filled up with zeros on the right. "m" is 0x6D:
  // its upper six bits are 27, "b"; the last two, 01, become 010000, 16, "Q"; padding makes it
  // "bQ==".
  if (bits > 0) text.push_back(kDigits[(held << (6 - bits)) & 0x3F]);
  while (text.size() % 4 != 0) text.push_back('=');
  return text;
}

TEST_F(InboxListTest, AJsonPathThatIsNotUtf8IsGivenExactlyInBase64Too) {
  // E9 with no continuation bytes after it is not UTF-8, but Linux takes it in a file name.
  const std::string odd = Folder() + "/caf\xE9";
  ASSERT_EQ(::mkdir(odd.c_str(), 0755), 0);
  AddFile("m", Message("", "a@x", "Odd", 1), odd);
  const ProgramResult result = List({"--json", "--folder", odd});
  EXPECT_EQ(result.status, 0) << result.err;
  // The path as U+FFFD for the eye, and its bytes for a script.
  EXPECT_NE(result.out.find("\"file\":\"" + Folder() + "/caf\xEF\xBF\xBD/m\""), std::string::npos)
      << result.out;
  const std::string bytes = Base64Of(odd + "/m");
  EXPECT_NE(result.out.find("\"file_bytes\":\"" + bytes + "\""), std::string::npos) << result.out;
  // A path that is UTF-8 has none.
  AddFile("n", Message("", "a@x", "Plain", 1));
  // Lists the default inbox, whose path is plain, so the extra field must be absent.
  EXPECT_EQ(List({"--json"}).out.find("file_bytes"), std::string::npos);
}

}  // namespace
