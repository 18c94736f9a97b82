// SPDX-License-Identifier: MIT
// The inbox file: its name made of display name and time, the free name
// found by counting the time on, creation that never touches what already
// stands in the inbox, and a message never left half written.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Directory.h"
#include "platform/Entry.h"
#include "platform/File.h"
#include "platform/Message.h"
#include "platform/Node.h"
#include "platform/linux/SidecarLayout.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/Folders.h"
#include "tests/support/MessageText.h"
#include "tests/support/TestSupport.h"

namespace {

// Gives a 32-bit time in the form RawAttribute is compared with: the type name "TIME" together
// with the value's four bytes.
std::string Time(int32_t value) { return StoredValue("TIME", Int32Bytes(value)); }

// A message from `from`, with a Date line when `date` is given.
std::string Message(const std::string& from, const char* date = nullptr) {
  // To and Subject stay fixed, so the cases differ only in what shapes the file name: the sender
  // and the date.
  std::vector<HeaderLine> headers = {
      {"From", from}, {"To", "Friend <friend>"}, {"Subject", "Note"}};
  // A message without this line is expected to get time 0, which is why so many names below end in
  // "_0".
  if (date != nullptr) headers.push_back({"Date", date});
  return MessageText(headers, "Hello.\r\n");
}

// Turns a calendar date into seconds since 1970 with timegm, which reads the fields as UTC
// whatever the local zone is. The tm fields count years from 1900 and months from 0, so 2000, 1,
// 11, 9, 5, 0 is passed on as year 100, month 0 and gives 947581500.
int32 UtcTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm broken = {};
  broken.tm_year = year - 1900;
  broken.tm_mon = month - 1;
  broken.tm_mday = day;
  broken.tm_hour = hour;
  broken.tm_min = minute;
  broken.tm_sec = second;
  return static_cast<int32>(timegm(&broken));
}

// One attribute as its extended attribute holds it, or "(none)".
bool IsRegularFile(const std::string& path) {
  struct stat st;
  // Uses lstat, so a symbolic link counts as a link even when it leads to a regular file.
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What creating an inbox file for `name` and `when` gave, its mail
// attributes written and the file published.
struct CreatedFile {
  bool created = false;
  std::string name;
  // The time after counting on, which may be later than the one asked for.
  int32 when = 0;
  bool writable = false;
  bool published = false;
};

// Runs the creation, attribute and publishing stages directly on a given name and time, without a
// message to parse. This lets a test start from a time of its choice, such as INT32_MAX.
CreatedFile MakeInboxFile(const char* name, int32 when) {
  CreatedFile result;
  // Declared before the probe and so destroyed after it, which keeps what the probe prints at its
  // end inside the capture too.
  StdoutCapture capture;
  ConverterProbe probe;
  MailFields fields;
  fields.name = name;
  fields.when = when;
  BDirectory inbox;
  BEntry entry;
  BFile file;
  result.created = probe.CreateInboxFile(fields, inbox, entry, file);
  // When creation fails, the other results keep their defaults and nothing is written or
  // published.
  if (!result.created) return result;
  result.name = entry.Name();
  // Read back from the fields because the creation stage changes the time in place when it counts
  // on: asked for 5 with "Ann _5" taken, it leaves 6 here.
  result.when = fields.when;
  result.writable = file.IsWritable();
  probe.WriteMailAttributes(file, fields);
  result.published = probe.PublishInboxFile(fields, inbox, entry, file);
  return result;
}

// Adds nothing to TempFolderTest. A test whose cases must not see each other's files gives each
// case its own boot volume, and with it an empty inbox.
class InboxFileTest : public TempFolderTest {};

// Converts the messages of a case in one run, then compares the inbox listing, the folders above
// it and the two attributes that carry the time and the name.
TEST_F(InboxFileTest, NameIsDisplayNameAndTimeCountedOnWhileTaken) {
  // Pins the local zone, so the expected times do not depend on the machine running the test.
  const ScopedTimeZone timeZone("UTC");
  const char kDate[] = "Tue, 11 Jan 2000 09:05:00 +0000";
  const int32 T = UtcTime(2000, 1, 11, 9, 5, 0);
  // The second message with the same name and time must move on by one second: "_947581500" is
  // followed by "_947581501".
  const std::string t0 = std::to_string(T), t1 = std::to_string(T + 1);
  struct Expected {
    std::string fileName;
    int32 when;
    std::string mailName;  // empty: no "MAIL:name" at all
  };
  struct Case {
    const char* label;
    std::vector<std::string> messages;
    std::vector<Expected> files;
  };
  // The display name keeps the space before the address, hence "Ann _0" for "Ann <a@x>" but
  // "Ann_0" for "Ann<ann@x>". A slash turns into "-" in the file name only, while the attribute
  // keeps it. The last date lies one day before 1970, so its number is -86400 and the minus sign
  // becomes part of the name.
  const Case cases[] = {
      {"same name and time",
       {Message("Ann Lee <ann@x>", kDate), Message("Ann Lee <ann@x>", kDate)},
       {{"Ann Lee _" + t0, T, "Ann Lee "}, {"Ann Lee _" + t1, T + 1, "Ann Lee "}}},
      {"no date, then a date not understood",
       {Message("Ann <a@x>"), Message("Ann <a@x>", "Someday soon")},
       {{"Ann _0", 0, "Ann "}, {"Ann _1", 1, "Ann "}}},
      {"empty name",
       {Message("", kDate), MessageText({{"To", "Friend <friend>"}}, "No sender.\r\n")},
       {{"_" + t0, T, ""}, {"_0", 0, ""}}},
      {"space before the address stays",
       {Message("Ann Lee <ann@x>"), Message("Ann<ann@x>")},
       {{"Ann Lee _0", 0, "Ann Lee "}, {"Ann_0", 0, "Ann"}}},
      {"slash in the name",
       {Message("AC/DC Fan <fan@x>"), Message("../../escape <e@x>"), Message("/ <r@x>")},
       {{"AC-DC Fan _0", 0, "AC/DC Fan "},
        {"..-..-escape _0", 0, "../../escape "},
        {"- _0", 0, "/ "}}},
      {"time before 1970",
       {Message("Old <old@x>", "Wed, 31 Dec 1969 00:00:00 +0000")},
       {{"Old _-86400", -86400, "Old "}}},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string label = "case" + std::to_string(number++);
    // A new volume keeps names taken in one case from pushing the times of the next one on.
    ASSERT_TRUE(UseNewBootVolume(PathOf(label)));
    const std::string inbox = InboxOf(PathOf(label));
    std::vector<std::string> paths;
    for (const std::string& text : c.messages)
      paths.push_back(WriteFile(label + "-" + std::to_string(paths.size()) + ".eml", text));
    ConvertFiles(paths);

    std::vector<std::string> expectedNames;
    for (const Expected& file : c.files) expectedNames.push_back(file.fileName);
    // The listing is compared in sorted order, which need not be the order of conversion: "- _0"
    // comes before "..-..-escape _0", and that before "AC-DC Fan _0".
    std::sort(expectedNames.begin(), expectedNames.end());
    // Hidden entries are listed as well, since "..-..-escape _0" starts with a dot and would
    // otherwise be missed, as would any hidden leftover.
    EXPECT_EQ(FolderEntries(inbox, HiddenEntries::kListed), expectedNames) << c.label;
    // Nothing lands anywhere but directly in the inbox.
    EXPECT_EQ(FolderEntries(PathOf(label), HiddenEntries::kListed),
              std::vector<std::string>{"home"})
        << c.label;
    // The folders above the inbox are checked level by level, because a name such as
    // "../../escape" would land in one of them if its slashes were followed.
    EXPECT_EQ(FolderEntries(PathOf(label) + "/home/mail", HiddenEntries::kListed),
              std::vector<std::string>{"in"})
        << c.label;
    EXPECT_EQ(FolderEntries(PathOf(label) + "/home", HiddenEntries::kListed),
              std::vector<std::string>{"mail"})
        << c.label;
    for (const Expected& file : c.files) {
      const std::string path = inbox + "/" + file.fileName;
      ASSERT_TRUE(IsRegularFile(path)) << c.label << ": " << file.fileName;
      // The stored time is the one in the file name, so a file that was counted on holds T + 1 and
      // not the time of its Date line.
      EXPECT_EQ(RawAttribute(path, "MAIL:when"), Time(file.when))
          << c.label << ": " << file.fileName;
      // An empty display name is expected to leave the attribute out, not to store an empty
      // string.
      EXPECT_EQ(RawAttribute(path, "MAIL:name"),
                file.mailName.empty() ? "(none)" : Text(file.mailName))
          << c.label << ": " << file.fileName;
    }
  }
}

// A file name may take 255 bytes. "_999999999" needs 10 of them and leaves 245 for the display
// name; "_1000000000" needs 11 and leaves 244. The cut must move back further when it would split
// a UTF-8 character.
TEST_F(InboxFileTest, LongDisplayNameIsCutAtACharacterToFitOnEveryTry) {
  const ScopedTimeZone timeZone("UTC");
  // 999999999 seconds: the second try's number is one digit longer.
  const char kDate[] = "Sun, 09 Sep 2001 01:46:39 +0000";
  // The table relies on the number growing from nine to ten digits on the second try, so the date
  // is checked first.
  ASSERT_EQ(UtcTime(2001, 9, 9, 1, 46, 39), 999999999);
  // Prefixes that place the sequence under test right at the limits of 244 and 245 bytes.
  const std::string a243(243, 'a'), a244(244, 'a');
  struct Case {
    const char* label;
    std::string name;  // before " <a@x>"
    size_t firstCut;   // bytes kept before "_999999999"
    size_t secondCut;  // bytes kept before "_1000000000"
  };
  std::string twoByte, threeByte, fourByte;
  for (int i = 0; i < 150; ++i) twoByte += "\xC3\xA9";
  for (int i = 0; i < 100; ++i) threeByte += "\xE2\x82\xAC";
  for (int i = 0; i < 75; ++i) fourByte += "\xF0\x9F\x98\x80";
  // Three-byte characters fit 81 times into 245 or 244 bytes, which gives 243. After 243 letters,
  // a two-byte character ends exactly at 245, so it survives the first cut but not the second.
  // Bytes that form no valid character are not kept together: the surrogate's three bytes are
  // split at 245 and at 244.
  const Case cases[] = {
      {"ASCII", std::string(300, 'a'), 245, 244},
      {"two-byte characters", twoByte, 244, 244},
      {"three-byte characters", threeByte, 243, 243},
      {"four-byte characters", fourByte, 244, 244},
      {"bytes that are no UTF-8", std::string(300, '\xFF'), 245, 244},
      {"character across the first cut", a243 + "\xE2\x82\xAC" + std::string(54, 'a'), 243, 243},
      {"character across the second cut", a243 + "\xC3\xA9" + std::string(55, 'a'), 245, 243},
      {"lead byte without its tail", a244 + "\xE2" + std::string(55, 'a'), 245, 244},
      {"sequence cut short", a244 + "\xE2\x82" + std::string(54, 'a'), 245, 244},
      {"surrogate, not a character", a243 + "\xED\xA0\x80" + std::string(54, 'a'), 245, 244},
  };
  int number = 0;
  for (const Case& c : cases) {
    // Each name must be longer than either limit, or nothing would be cut, and the same length
    // keeps the rows comparable.
    ASSERT_EQ(c.name.size(), 300u) << c.label;
    const std::string label = "case" + std::to_string(number++);
    ASSERT_TRUE(UseNewBootVolume(PathOf(label)));
    const std::string inbox = InboxOf(PathOf(label));
    const std::string path = WriteFile(label + ".eml", Message(c.name + " <a@x>", kDate));
    // Selecting the same file twice makes the second conversion find the first name taken and
    // count on to 1000000000.
    ConvertFiles({path, path});

    const std::string first = c.name.substr(0, c.firstCut) + "_999999999";
    // The second cut is taken from the full name again, because the longer number leaves one byte
    // less than before.
    const std::string second = c.name.substr(0, c.secondCut) + "_1000000000";
    // Checks the table itself: a wrong cut length in a row would show here as a name no file could
    // have.
    EXPECT_LE(first.size(), 255u) << c.label;
    EXPECT_LE(second.size(), 255u) << c.label;
    std::vector<std::string> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(FolderEntries(inbox, HiddenEntries::kListed), expected) << c.label;
    // Only the file name is shortened. The attribute keeps the whole display name, with the space
    // that stood before the address.
    for (const std::string& fileName : expected)
      EXPECT_EQ(RawAttribute(inbox + "/" + fileName, "MAIL:name"), Text(c.name + " ")) << c.label;
  }
}

// Nothing recognises a message as already converted: the second copy is counted on like any other
// message with the same name and time.
TEST_F(InboxFileTest, SameFileSelectedTwiceGivesTwoFiles) {
  const std::string path = WriteFile("note.eml", Message("Ann <a@x>"));
  ConvertFiles({path, path});
  ASSERT_EQ(InboxNames(), (std::vector<std::string>{"Ann _0", "Ann _1"}));
  EXPECT_EQ(ReadFile(Inbox() + "/Ann _0"), ReadFile(path));
  EXPECT_EQ(ReadFile(Inbox() + "/Ann _1"), ReadFile(path));
}

// Puts something at "Ann _0", converts a message that wants this name, and checks that it goes to
// "Ann _1" while the occupant and whatever a link leads to stay as they were.
TEST_F(InboxFileTest, WhatAlreadyHasTheNameIsPassedOverAndLeftAlone) {
  enum class Occupant { kDanglingLink, kLinkToFile, kRegularFile, kFolder };
  const struct {
    const char* label;
    Occupant occupant;
  } cases[] = {
      {"dangling symlink", Occupant::kDanglingLink},
      {"symlink to a file", Occupant::kLinkToFile},
      {"regular file", Occupant::kRegularFile},
      {"folder", Occupant::kFolder},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string label = "case" + std::to_string(number++);
    ASSERT_TRUE(UseNewBootVolume(PathOf(label)));
    const std::string inbox = InboxOf(PathOf(label));
    const std::string taken = inbox + "/Ann _0";
    // Lies outside the inbox, so that a write through the link would show up there. Only the
    // link-to-file case creates it.
    const std::string target = PathOf(label + "-target");
    switch (c.occupant) {
      case Occupant::kDanglingLink:
        ASSERT_EQ(symlink(target.c_str(), taken.c_str()), 0);
        break;
      case Occupant::kLinkToFile:
        WriteFile(label + "-target", "someone else's\n");
        ASSERT_EQ(symlink(target.c_str(), taken.c_str()), 0);
        break;
      case Occupant::kRegularFile:
        WriteFile(label + "/home/mail/in/Ann _0", "someone else's\n");
        break;
      case Occupant::kFolder:
        ASSERT_EQ(mkdir(taken.c_str(), 0755), 0);
        break;
    }
    // Taken for both paths before the run, so that a change through the link is told apart from a
    // change to the link itself.
    const FileSnapshot takenBefore = SnapshotOf(taken);
    const FileSnapshot targetBefore = SnapshotOf(target);
    const std::string path = WriteFile(label + ".eml", Message("Ann <a@x>"));
    // Listed after the message file is written, so that file belongs to the state expected at the
    // end.
    const std::vector<std::string> folderBefore = FolderEntries(Folder(), HiddenEntries::kListed);
    const std::string trace = ConvertFiles({path});

    // A taken name is an ordinary event, so the trace must not report it as a failure.
    EXPECT_EQ(trace.find("failed"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("Could not"), std::string::npos) << trace;
    EXPECT_EQ(FolderEntries(inbox, HiddenEntries::kListed),
              (std::vector<std::string>{"Ann _0", "Ann _1"}));
    EXPECT_TRUE(IsRegularFile(inbox + "/Ann _1"));
    EXPECT_EQ(ReadFile(inbox + "/Ann _1"), ReadFile(path));
    EXPECT_EQ(SnapshotOf(taken), takenBefore);
    // The new file's attributes must not end up on the occupant, neither directly nor in a sidecar
    // folder under its name.
    EXPECT_TRUE(RawExtendedAttributes(taken).empty());
    EXPECT_FALSE(PathExists(inbox + "/" + SidecarFolderOf("Ann _0")));
    // Nothing is made or changed through a link: not where a dangling one
    // leads, nor beside the test's files.
    EXPECT_EQ(SnapshotOf(target), targetBefore);
    EXPECT_TRUE(RawExtendedAttributes(target).empty());
    if (c.occupant == Occupant::kDanglingLink) {
      EXPECT_FALSE(PathExists(target));
    }
    EXPECT_EQ(FolderEntries(Folder(), HiddenEntries::kListed), folderBefore);
  }
}

// Tests two layers: opening with B_FAIL_IF_EXISTS refuses a taken name by itself, and the creation
// stage then finds the next free one.
TEST_F(InboxFileTest, CreationRefusesAnEntryThatExistsAndCountsOn) {
  const std::string taken = WriteFile("boot/home/mail/in/Ann _5", "someone else's\n");
  const FileSnapshot before = SnapshotOf(taken);
  // A dangling link looks free to a check that follows links, so the open has to refuse the link
  // itself.
  ASSERT_EQ(symlink(PathOf("nowhere").c_str(), (Inbox() + "/Ann _7").c_str()), 0);
  // The creation itself refuses a name that is taken, whatever an earlier
  // check said: the file is left as it was, the link is not followed.
  for (const char* name : {"Ann _5", "Ann _7"}) {
    BDirectory inbox(Inbox().c_str());
    BEntry entry(&inbox, name);
    BFile file(&entry, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
    EXPECT_EQ(file.InitCheck(), B_FILE_EXISTS) << name;
  }
  EXPECT_EQ(SnapshotOf(taken), before);
  EXPECT_FALSE(PathExists(PathOf("nowhere")));

  // Starts at 5, which is taken, and must stop at 6, before it reaches the link at 7.
  const CreatedFile created = MakeInboxFile("Ann ", 5);
  EXPECT_TRUE(created.created);
  EXPECT_EQ(created.name, "Ann _6");
  EXPECT_EQ(created.when, 6);
  EXPECT_TRUE(created.writable);
  EXPECT_TRUE(created.published);
  EXPECT_EQ(SnapshotOf(taken), before);
}

TEST_F(InboxFileTest, NameTakenBetweenCheckAndCreationIsPassedOver) {
  const std::string taken = WriteFile("boot/home/mail/in/Ann _0", "someone else's\n");
  const FileSnapshot before = SnapshotOf(taken);
  const std::string path = WriteFile("note.eml", Message("Ann <a@x>"));
  {
    // The check finds the name free, as if another process took it just
    // after; the creation must still refuse it.
    FaultyFileSystem faults;
    // Makes the look at "Ann _0" answer that nothing is there although the file exists, which
    // leaves only the creation to notice it.
    faults.Fail(Fault(Call::kStat, ENOENT).On("Ann _0"));
    ConvertFiles({path});
  }
  // Checked after the fault object is gone, so these calls see the files as they are.
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"Ann _0", "Ann _1"}));
  EXPECT_EQ(ReadFile(Inbox() + "/Ann _1"), ReadFile(path));
  EXPECT_EQ(RawAttribute(Inbox() + "/Ann _1", "MAIL:when"), Time(1));
  EXPECT_EQ(SnapshotOf(taken), before);
  EXPECT_TRUE(RawExtendedAttributes(taken).empty());
}

// The count runs over the signed 32-bit range as a circle: after 2147483647 comes -2147483648, in
// the file name and in the stored time alike.
TEST_F(InboxFileTest, TimeCountedOnPastTheLargest32BitValueWrapsToTheSmallest) {
  WriteFile("boot/home/mail/in/Late _2147483647", "taken\n");
  const CreatedFile created = MakeInboxFile("Late ", INT32_MAX);
  EXPECT_TRUE(created.created);
  EXPECT_EQ(created.name, "Late _-2147483648");
  EXPECT_EQ(created.when, INT32_MIN);
  EXPECT_TRUE(created.published);
  // The smallest value is 0x80000000, stored lowest byte first. The explicit length of 4 is needed
  // because the string starts with NUL bytes.
  EXPECT_EQ(RawAttribute(Inbox() + "/Late _-2147483648", "MAIL:when"),
            StoredValue("TIME", std::string("\x00\x00\x00\x80", 4)));
}

// Without its folder the file cannot be created. The run must still reach its end, with neither a
// file nor a message about it.
TEST_F(InboxFileTest, MissingInboxFolderTakesNoFileAndPrintsNoLine) {
  ASSERT_EQ(rmdir(Inbox().c_str()), 0);
  const std::string path = WriteFile("note.eml", Message("Ann <a@x>"));
  const std::string trace = ConvertFiles({path});
  // With the time as the last line before "Finished", no attribute line and no complaint can stand
  // between them.
  const std::string end = "when = 0\nFinished\n";
  // Keeps the subtraction below from going under zero when the trace is shorter than expected.
  ASSERT_GE(trace.size(), end.size());
  EXPECT_EQ(trace.substr(trace.size() - end.size()), end) << trace;
  // Also shows that the missing inbox folder was not made anew.
  EXPECT_TRUE(FolderEntries(Boot() + "/home/mail", HiddenEntries::kListed).empty());
}

TEST_F(InboxFileTest, NamesFoundTakenInARunAreNotAskedForAgain) {
  // Every message of one sender without a date shares a name and a time:
  // each finds all the names before it taken.
  constexpr int kMessages = 200;
  const std::string path = WriteFile("note.eml", Message("Ann <a@x>"));
  std::vector<std::string> selection(kMessages, path);
  // No fault is set; the object only counts calls, and it starts after the message file is
  // written.
  FaultyFileSystem counted;
  ConvertFiles(selection);
  std::vector<std::string> expected;
  for (int i = 0; i < kMessages; ++i) expected.push_back("Ann _" + std::to_string(i));
  // Sorted as text, not by number: "Ann _10" comes before "Ann _2".
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(InboxNames(), expected);
  EXPECT_EQ(RawAttribute(Inbox() + "/Ann _199", "MAIL:when"), Time(199));
  // A handful of looks at the file system for each message; asking again
  // for every name taken before would take some 20,000.
  EXPECT_LT(counted.CallsOf(Call::kStat), 10 * kMessages);
}

TEST_F(InboxFileTest, NameFreedDuringARunIsNotTakenAgainOnceKnownTaken) {
  const std::string path = WriteFile("note.eml", Message("Ann <a@x>"));
  // The third message is handed over only once the first one's file is
  // deleted by someone else; the run found that name taken for the second.
  BMessage selection(B_REFS_RECEIVED);
  const std::string inbox = Inbox();
  // Hands out the references one at a time, so the file can be deleted in the middle of the run.
  // Index 3 ends the selection.
  selection.SetRefSource("refs", [&](int32 index, entry_ref* ref) {
    if (index >= 3) return B_BAD_INDEX;
    if (index == 2) ::unlink((inbox + "/Ann _0").c_str());
    *ref = entry_ref(path.c_str());
    return B_OK;
  });
  {
    StdoutCapture capture;
    MailConverter converter;
    converter.RefsReceived(&selection);
  }
  // The third message becomes "Ann _2" although "Ann _0" is free again, because a name once found
  // taken is not tried again in the same run.
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"Ann _1", "Ann _2"}));
}

}  // namespace
