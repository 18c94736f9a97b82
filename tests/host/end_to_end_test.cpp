// SPDX-License-Identifier: MIT
// Whole runs of the host program: messages selected on the command line
// become inbox files with their text, type and mail attributes, and the
// selected files stay as they were. The samples are held against listings
// kept in tests/data/golden and against the fuzzer's model of a
// conversion; INBOX_IMPORT_UPDATE_GOLDEN=1 writes the listings anew.
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/ExpectedMail.h"
#include "fuzz/InboxCheck.h"
#include "platform/linux/SidecarLayout.h"
#include "tests/support/Folders.h"
#include "tests/support/InboxListing.h"
#include "tests/support/LunchNote.h"
#include "tests/support/TestSupport.h"

namespace {

const char kZoneVariable[] = "TZ=America/New_York";

using Attributes = std::map<std::string, std::string>;

std::string Long(int32_t value) { return StoredValue("LONG", Int32Bytes(value)); }

// The sample messages, by file name.
std::vector<std::string> Samples() {
  std::vector<std::string> names;
  for (const std::string& name : FolderEntries(SAMPLES_DIR))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".eml") == 0) names.push_back(name);
  return names;
}

std::string SamplePath(const std::string& name) { return std::string(SAMPLES_DIR) + "/" + name; }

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
    const size_t nameEnd = line.find("\"  = ", nameStart + 1);
    if (nameStart == std::string::npos || nameEnd == std::string::npos) continue;
    const std::string typeAndSize = Trimmed(line.substr(0, nameStart));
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

class EndToEndTest : public TempFolderTest {
 protected:
  ProgramResult RunHost(const std::vector<std::string>& files) const {
    return RunHostWithBoot(Boot(), files);
  }

  static ProgramResult RunHostWithBoot(const std::string& boot,
                                       const std::vector<std::string>& files) {
    std::vector<std::string> arguments = {HOST_PROGRAM, "--boot", boot, "--"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    return RunProgram(arguments, "", {kZoneVariable});
  }

  // The sample converted alone, by the host, into a boot volume of its
  // own; returns that volume's inbox and fills the run's trace.
  std::string ConvertAlone(const std::string& sample, std::string* trace) const {
    const std::string boot = PathOf("boot-" + sample);
    EXPECT_TRUE(UseNewBootVolume(boot));
    const ProgramResult run = RunHostWithBoot(boot, {SamplePath(sample)});
    EXPECT_EQ(run.status, 0) << run.err;
    *trace = run.out;
    return InboxOf(boot);
  }
};

// The listing kept for a sample, or "" when there is none.
std::string GoldenListing(const std::string& sample) {
  return ReadFile(std::string(GOLDEN_DIR) + "/" + sample + ".listing");
}

void WriteGoldenListing(const std::string& sample, const std::string& listing) {
  std::ofstream out(std::string(GOLDEN_DIR) + "/" + sample + ".listing", std::ios::binary);
  out << listing;
  EXPECT_TRUE(out.good()) << sample;
}

bool UpdatingGoldenListings() {
  const char* update = getenv("INBOX_IMPORT_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

TEST_F(EndToEndTest, LunchNoteBecomesOneInboxFileWithExactlyItsAttributes) {
  const std::string source = ReadFile(kLunchPath);
  ASSERT_EQ(source.size(), 118u);
  const FileSnapshot before = SnapshotOf(kLunchPath);
  const int32 when = kLunchTime;
  const std::string T = std::to_string(when);

  const ProgramResult run = RunHost({kLunchPath});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Started\n" + LunchReadingTrace(when) +
                         "MAIL:name: written\n"
                         "MAIL:subject: written\n"
                         "MAIL:to: written\n"
                         "MAIL:from: written\n"
                         "MAIL:reply: written\n"
                         "MAIL:status: written\n"
                         "Finished\n");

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

// With TZ unset, the system's own zone (the one /etc/localtime names)
// changes the time no more than a set TZ does (the other tests run with
// one).
TEST_F(EndToEndTest, WithoutTZTheDateIsTheSameInstant) {
  const int32 when = kLunchTime;
  const ProgramResult run =
      RunProgram({"/usr/bin/env", "-u", "TZ", HOST_PROGRAM, "--boot", Boot(), kLunchPath});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(InboxNames(), std::vector<std::string>{"Box Owner _" + std::to_string(when)});
  EXPECT_NE(run.out.find("when = " + std::to_string(when) + "\n"), std::string::npos) << run.out;
}

// Each sample leaves the trace, inbox file, text and attributes its kept
// listing shows (with TZ=America/New_York), and what the fuzzer's model
// works out from its bytes; the sample itself stays as it was.
TEST_F(EndToEndTest, EverySampleGivesItsKeptListingAndWhatTheModelExpects) {
  const std::vector<std::string> samples = Samples();
  ASSERT_GE(samples.size(), 2u);
  for (const std::string& sample : samples) {
    SCOPED_TRACE(sample);
    const std::string source = ReadFile(SamplePath(sample));
    const FileSnapshot before = SnapshotOf(SamplePath(sample));
    std::string trace;
    const std::string inbox = ConvertAlone(sample, &trace);
    const std::string listing = "trace\n" + QuotedLines(trace, "  ") + InboxListing(inbox);
    if (UpdatingGoldenListings()) {
      WriteGoldenListing(sample, listing);
    } else {
      EXPECT_EQ(listing, GoldenListing(sample))
          << "the run differs from " << GOLDEN_DIR << "/" << sample << ".listing";
    }

    const ExpectedMail mail =
        ExpectMail(reinterpret_cast<const uint8_t*>(source.data()), source.size());
    EXPECT_EQ(CheckInbox(inbox, mail, 1), "");
    EXPECT_FALSE(PathExists(inbox + "/.attributes")) << "attributes kept beside the file";
    EXPECT_EQ(SnapshotOf(SamplePath(sample)), before);
  }
}

// One selection of every sample prints, in order, what each prints alone,
// and leaves the same inbox files, listed alike.
TEST_F(EndToEndTest, AllSamplesInOneSelectionConvertAsEachAlone) {
  const std::vector<std::string> samples = Samples();
  ASSERT_GE(samples.size(), 2u);
  std::string expectedTrace = "Started\n";
  std::string expectedListing;
  std::map<std::string, std::string> listings;  // inbox file name to its listing
  for (const std::string& sample : samples) {
    std::string trace;
    const std::string inbox = ConvertAlone(sample, &trace);
    expectedTrace += trace.substr(8, trace.size() - 8 - 9);  // less "Started" and "Finished"
    for (const std::string& name : FolderEntries(inbox)) {
      EXPECT_EQ(listings.count(name), 0u) << "two samples give " << name;
      listings[name] = InboxListing(inbox);
    }
  }
  expectedTrace += "Finished\n";
  for (const auto& file : listings) expectedListing += file.second;

  std::vector<std::string> paths;
  for (const std::string& sample : samples) paths.push_back(SamplePath(sample));
  const ProgramResult run = RunHost(paths);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expectedTrace);
  EXPECT_EQ(InboxListing(Inbox()), expectedListing);
}

}  // namespace
