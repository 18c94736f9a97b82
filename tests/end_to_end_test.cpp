// Whole runs of the host program: messages selected on the command line
// become inbox files with their text, type and mail attributes, and the
// selected files stay as they were.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Entry.h"
#include "File.h"
#include "LunchNote.h"
#include "SidecarLayout.h"
#include "TestSupport.h"

namespace {

// Starts the host program on message files and checks what it leaves behind: the inbox files with
// their bytes and attributes, the trace on standard output, and the unchanged sources. The lunch
// note is compared with values written out here. The samples are compared with what the add-on's
// own stages make of them in this process: ReadMessage fills a record, and ExpectedOutput turns it
// into attributes and trace lines. Both sides must work in the same time zone, since the time
// value goes into the trace, an attribute and the file name.
const char kZone[] = "America/New_York";
const char kZoneVariable[] = "TZ=America/New_York";

using Attributes = std::map<std::string, std::string>;

std::string Text(const std::string& value) { return StoredValue("CSTR", value + '\0'); }
std::string Long(int32_t value) { return StoredValue("LONG", Int32Bytes(value)); }

std::vector<std::string> Samples() {
  std::vector<std::string> paths;
  // A folder that cannot be opened gives an empty list, which the caller's check on the number of
  // samples catches.
  if (DIR* listing = opendir(SAMPLES_DIR)) {
    while (struct dirent* item = readdir(listing)) {
      const std::string name = item->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".eml") == 0)
        paths.push_back(std::string(SAMPLES_DIR) + "/" + name);
    }
    closedir(listing);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The attributes and trace lines an inbox file gets from a record: the
// strings with their NUL when not empty, each traced; the four numbers
// always, untraced; the type last.
struct Expected {
  Attributes attributes;
  std::string trace;
};

Expected ExpectedOutput(const MailFields& fields) {
  Expected expected;
  // The order of these calls is the order of the expected trace lines; the attributes go into a
  // map, where it does not matter. An empty string leaves neither an attribute nor a line.
  auto text = [&expected](const char* name, const BString& value) {
    if (value.Length() == 0) return;
    expected.attributes[name] = Text(std::string(value.String(), value.Length()));
    expected.trace += std::string(name) + ": written\n";
  };
  text("MAIL:name", fields.name);
  text("MAIL:subject", fields.subject);
  text("MAIL:to", fields.to);
  text("MAIL:cc", fields.cc);
  text("MAIL:from", fields.from);
  text("MAIL:reply", fields.reply);
  text("MAIL:status", fields.status);
  text("MAIL:priority", fields.priority);
  expected.attributes["MAIL:when"] = StoredValue("TIME", Int32Bytes(fields.when));
  expected.attributes["MAIL:content_length"] = Long(fields.contentLength);
  expected.attributes["MAIL:header_length"] = Long(fields.headerLength);
  expected.attributes["MAIL:has_attachment"] = Long(fields.hasAttachment);
  text("MAIL:message-id", fields.messageId);
  text("MAIL:mime", fields.mime);
  expected.attributes["BEOS:TYPE"] = StoredValue("MIMS", std::string("text/x-email") + '\0');
  return expected;
}

// One line of listattr's listing: type, size, name and decoded value.
struct ListedAttribute {
  std::string type;
  size_t size;
  std::string value;
};

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The lines '  <type> <size>  "<name>"  = <value>', by name.
std::map<std::string, ListedAttribute> ParseListing(const std::string& listing) {
  std::map<std::string, ListedAttribute> listed;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t nameStart = line.find('"');
    // Without an opening quote nameStart + 1 wraps round to 0; the search then does no harm and
    // the next check drops the line.
    const size_t nameEnd = line.find("\"  = ", nameStart + 1);
    if (nameStart == std::string::npos || nameEnd == std::string::npos) continue;
    const std::string typeAndSize = Trimmed(line.substr(0, nameStart));
    // The last space parts the size from the type, as a type can have a space of its own: MIME
    // String 13 gives MIME String and 13.
    const size_t space = typeAndSize.rfind(' ');
    if (space == std::string::npos) continue;
    listed[line.substr(nameStart + 1, nameEnd - nameStart - 1)] =
        ListedAttribute{Trimmed(typeAndSize.substr(0, space)),
                        std::stoul(typeAndSize.substr(space + 1)), line.substr(nameEnd + 5)};
  }
  return listed;
}

bool SidecarFolderExists(const std::string& inbox, const std::string& file) {
  struct stat st;
  return lstat((inbox + "/" + SidecarFolderOf(file)).c_str(), &st) == 0;
}

// What the add-on's reading stages make of a file, run in this process:
// the record they fill and the trace they print.
std::string ReadMessage(const std::string& path, MailFields* fields, bool* loaded) {
  // The capture begins before the probe exists and ends after the inner block has destroyed it, so
  // the Started and Finished lines are both in the text.
  StdoutCapture capture;
  {
    ConverterProbe probe;
    const entry_ref ref(path.c_str());
    BEntry entry(&ref);
    BFile file;
    *loaded = probe.LoadMessageText(entry, file, *fields);
    // After a failed load the later stages are skipped, and the caller learns it from loaded. The
    // date is read only after the header fields have been taken out, and DeriveFields runs with
    // the time already set.
    if (*loaded) {
      probe.ExtractHeaderFields(*fields);
      fields->when = probe.GetDateValue(fields->date);
      probe.DeriveFields(*fields);
    }
  }
  const std::string trace = capture.Finish();
  const std::string started = "Started\n", finished = "Finished\n";
  // Cuts 8 characters at the front and 9 at the end, by length alone. The host prints these two
  // lines once around all its messages, so they must not come back with each file.
  return trace.substr(started.size(), trace.size() - started.size() - finished.size());
}

class EndToEndTest : public TempFolderTest {
 protected:
  ProgramResult RunHost(const std::vector<std::string>& files) const {
    // The boot folder lies in the test's own temporary folder, and the inbox with it. The -- ends
    // the options, so a path that starts with a dash is still taken as a file.
    std::vector<std::string> arguments = {HOST_PROGRAM, "--boot", Boot(), "--"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    return RunProgram(arguments, "", {kZoneVariable});
  }
};

TEST_F(EndToEndTest, LunchNoteBecomesOneInboxFileWithExactlyItsAttributes) {
  const std::string source = ReadFile(kLunchPath);
  // The 107 header bytes and 11 content bytes expected below add up to this size, so a changed
  // note is noticed here first.
  ASSERT_EQ(source.size(), 118u);
  const FileSnapshot before = SnapshotOf(kLunchPath);
  int32 when;
  {
    const ScopedTimeZone timeZone(kZone);
    when = LunchTime();
  }
  const std::string T = std::to_string(when);

  const ProgramResult run = RunHost({kLunchPath});
  ASSERT_EQ(run.status, 0) << run.err;
  // There is no line for cc, priority, message-id or mime, which are empty in this note; the
  // numbers and the type are stored without a line.
  EXPECT_EQ(run.out, "Started\n" + LunchReadingTrace(when) +
                         "MAIL:name: written\n"
                         "MAIL:subject: written\n"
                         "MAIL:to: written\n"
                         "MAIL:from: written\n"
                         "MAIL:reply: written\n"
                         "MAIL:status: written\n"
                         "Finished\n");

  // The name keeps the space that stood before the address, so the file name has a space ahead of
  // the underscore.
  const std::string fileName = "Box Owner _" + T;
  ASSERT_EQ(InboxNames(), std::vector<std::string>{fileName});
  const std::string file = Inbox() + "/" + fileName;
  EXPECT_EQ(ReadFile(file), source);
  const Attributes expected = {
      {"BEOS:TYPE", StoredValue("MIMS", std::string("text/x-email") + '\0')},
      {"MAIL:name", Text("Box Owner ")},
      {"MAIL:subject", Text("Lunch")},
      {"MAIL:to", Text("Friend <friend>")},
      {"MAIL:from", Text("Box Owner <owner.home>")},
      {"MAIL:reply", Text("<owner.home>")},
      {"MAIL:status", Text("New")},
      {"MAIL:when", StoredValue("TIME", Int32Bytes(when))},
      {"MAIL:content_length", Long(11)},
      {"MAIL:header_length", Long(107)},
      {"MAIL:has_attachment", Long(0)},
  };
  EXPECT_EQ(RawExtendedAttributes(file), expected);
  EXPECT_FALSE(SidecarFolderExists(Inbox(), fileName));
  EXPECT_EQ(SnapshotOf(kLunchPath), before);

  const ProgramResult listing = RunProgram({LISTATTR_PROGRAM, "-l", file}, "", {kZoneVariable});
  ASSERT_EQ(listing.status, 0) << listing.err;
  const std::map<std::string, ListedAttribute> listed = ParseListing(listing.out);
  struct Row {
    const char* name;
    const char* type;
    size_t size;
    std::string value;
  };
  // The sizes count the closing NUL, the shown values do not: Lunch has size 6. The time row ends
  // in a space and an opening bracket, so a longer number with the same first digits does not
  // pass.
  const Row rows[] = {
      {"BEOS:TYPE", "MIME String", 13, "text/x-email"},
      {"MAIL:name", "Text", 11, "Box Owner "},
      {"MAIL:subject", "Text", 6, "Lunch"},
      {"MAIL:to", "Text", 16, "Friend <friend>"},
      {"MAIL:from", "Text", 23, "Box Owner <owner.home>"},
      {"MAIL:reply", "Text", 13, "<owner.home>"},
      {"MAIL:status", "Text", 4, "New"},
      {"MAIL:when", "Time", 4, T + " ("},
      {"MAIL:content_length", "Int-32", 4, "11"},
      {"MAIL:header_length", "Int-32", 4, "107"},
      {"MAIL:has_attachment", "Int-32", 4, "0"},
  };
  EXPECT_EQ(listed.size(), sizeof(rows) / sizeof(rows[0])) << listing.out;
  for (const Row& row : rows) {
    const auto found = listed.find(row.name);
    ASSERT_NE(found, listed.end()) << row.name << "\n" << listing.out;
    EXPECT_EQ(found->second.type, row.type) << row.name;
    EXPECT_EQ(found->second.size, row.size) << row.name;
    // A time is shown as its number followed by the local date.
    const bool isTime = std::string(row.type) == "Time";
    const std::string shown =
        isTime ? found->second.value.substr(0, row.value.size()) : found->second.value;
    EXPECT_EQ(shown, row.value) << row.name;
  }
}

// With TZ unset the date is read in the system's own zone, the one that
// /etc/localtime names; a set TZ is kept (the other tests run with one).
TEST_F(EndToEndTest, WithoutTZTheDateIsReadInTheSystemZone) {
  int32 when;
  {
    // The colon tells the C library to take the rest as the path of a zone file.
    const ScopedTimeZone timeZone(":/etc/localtime");
    when = LunchTime();
  }
  // env -u removes the TZ that the child could otherwise inherit from the test's environment.
  const ProgramResult run =
      RunProgram({"/usr/bin/env", "-u", "TZ", HOST_PROGRAM, "--boot", Boot(), kLunchPath});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(InboxNames(), std::vector<std::string>{"Box Owner _" + std::to_string(when)});
  EXPECT_NE(run.out.find("when = " + std::to_string(when) + "\n"), std::string::npos) << run.out;
}

TEST_F(EndToEndTest, EverySampleBecomesOneInboxFileAndStaysUnchanged) {
  const std::vector<std::string> samples = Samples();
  ASSERT_GE(samples.size(), 2u);
  std::map<std::string, FileSnapshot> before;
  for (const std::string& path : samples) before[path] = SnapshotOf(path);

  // What the add-on's reading stages make of each sample, in this process.
  std::string expectedTrace = "Started\n";
  std::map<std::string, std::pair<std::string, Expected>> expectedFiles;
  {
    const ScopedTimeZone timeZone(kZone);
    for (const std::string& path : samples) {
      MailFields fields;
      bool loaded = false;
      const std::string trace = ReadMessage(path, &fields, &loaded);
      ASSERT_TRUE(loaded) << path;
      // With fewer than 200 bytes of name, an underscore and at most 11 characters of number, the
      // file name stays below the 255 bytes that Linux file systems commonly allow.
      ASSERT_LT(fields.name.Length(), 200) << path;
      std::string fileName(fields.name.String(), fields.name.Length());
      std::replace(fileName.begin(), fileName.end(), '/', '-');
      fileName += "_" + std::to_string(fields.when);
      const Expected expected = ExpectedOutput(fields);
      // The host finishes one message before it starts the next, so the reading lines of a file
      // are followed directly by its attribute lines.
      expectedTrace += trace + expected.trace;
      expectedFiles[fileName] = {std::string(fields.body.String(), fields.body.Length()), expected};
    }
  }
  expectedTrace += "Finished\n";
  // Two samples with the same name and time would share one key, and the later would replace the
  // earlier; equal counts show that each sample has a file name of its own.
  ASSERT_EQ(expectedFiles.size(), samples.size());

  const ProgramResult run = RunHost(samples);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expectedTrace);
  std::vector<std::string> names;
  for (const auto& file : expectedFiles) names.push_back(file.first);
  ASSERT_EQ(InboxNames(), names);
  for (const auto& file : expectedFiles) {
    const std::string path = Inbox() + "/" + file.first;
    EXPECT_EQ(ReadFile(path), file.second.first) << file.first;
    EXPECT_EQ(RawExtendedAttributes(path), file.second.second.attributes) << file.first;
    EXPECT_FALSE(SidecarFolderExists(Inbox(), file.first)) << file.first;
  }
  for (const std::string& path : samples) EXPECT_EQ(SnapshotOf(path), before[path]) << path;
}

}  // namespace
