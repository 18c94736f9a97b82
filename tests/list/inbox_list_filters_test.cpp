// SPDX-License-Identifier: MIT
// inbox-list's filters and orders, run as a program over one inbox whose
// messages sit on the edges: the last minute before a day and its first,
// the last second of a day, midnight in summer time, values that differ
// in letter case only.
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/InboxListSupport.h"

namespace {

// One message of the inbox, and its line.
struct Sample {
  // Serves as the file's name and as the key LinesOf looks samples up by, so each sample needs a
  // subject of its own that is also a valid file name.
  const char* subject;
  // When "", SetUp stores no MAIL:name and LinesOf expects the From value as the sender.
  const char* name;
  const char* from;
  const char* to;  // "" for none
  const char* status;
  // Seconds since 1970 in UTC; --since, --until and the default order are tested against it.
  int32_t when;
  bool attachment;
  // Written out by hand to the minute, so the expected text does not rest on the time conversion
  // under test: 947631599 is 23:59:59 there and shows as 23:59.
  const char* localDate;  // in the test zone
};

// 2000-01-11 begins at 947545200 in the test zone (23:00 UTC the day
// before); 2000-07-01, in summer time, at 962402400 (22:00 UTC).
const Sample kSamples[] = {
    {"Last minute", "Box Owner", "Box Owner <BOX@Example.org>", "Ana <ana@x.org>", "New", 947545140,
     true, "2000-01-10 23:59"},
    {"Midnight", "", "ada@example.org", "", "Read", 947545200, false, "2000-01-11 00:00"},
    {"Late", "", "Cy <cy@example.org>", "Box <box@example.org>", "Replied", 947631599, true,
     "2000-01-11 23:59"},
    {"Next day", "", "box@example.org", "ana@x.org", "New", 947631600, false, "2000-01-12 00:00"},
    {"Summer eve", "", "e@x", "", "New", 962402399, false, "2000-06-30 23:59"},
    {"Summer midnight", "", "", "", "New", 962402400, false, "2000-07-01 00:00"},
};

// Fills a new inbox with kSamples before each test and builds the expected listing from the same
// table, so a sample added or altered there changes both sides. The cases within one test share
// that inbox.
class ListFiltersTest : public InboxListTest {
 protected:
  void SetUp() override {
    InboxListTest::SetUp();
    for (const Sample& sample : kSamples) {
      std::vector<StoredAttribute> attributes = {
          MailType(), Text("MAIL:subject", sample.subject), Text("MAIL:status", sample.status),
          Time(sample.when), Number("MAIL:has_attachment", sample.attachment ? 1 : 0)};
      // An empty field becomes a missing attribute, not an empty value. The cases with ?* rely on
      // this: Summer midnight has no MAIL:from, so it is the one message that "not from:?*" lists.
      if (*sample.name != '\0') attributes.push_back(Text("MAIL:name", sample.name));
      if (*sample.from != '\0') attributes.push_back(Text("MAIL:from", sample.from));
      if (*sample.to != '\0') attributes.push_back(Text("MAIL:to", sample.to));
      AddFile(sample.subject, attributes);
    }
  }

  // The lines of the messages with these subjects, in this order.
  static std::string LinesOf(const std::vector<std::string>& subjects) {
    // The outer loop runs over the subjects, so the lines follow the order asked for and not that
    // of kSamples. No subjects give "", which is what a filter that matches nothing must print; a
    // subject missing from kSamples adds no line.
    std::string lines;
    for (const std::string& subject : subjects) {
      for (const Sample& sample : kSamples) {
        if (subject != sample.subject) continue;
        const std::string sender = *sample.name != '\0' ? sample.name : sample.from;
        // An attachment is marked after the subject, so Late is expected as "Late @".
        lines += Line(sample.status, sample.localDate, sender,
                      subject + (sample.attachment ? " @" : ""));
      }
    }
    return lines;
  }
};

// One run of the program: what it is given and exactly which messages it must list.
struct ListingCase {
  std::vector<std::string> arguments;
  std::vector<std::string> subjects;  // of the messages listed, in order
};

// Both day limits include the day they name. --since 2000-01-11 starts at 947545200, which keeps
// Midnight and drops Last minute, 60 seconds earlier; --until 2000-01-11 keeps Late at 947631599
// and drops Next day one second later. --until 2000-06-30 must end at 962402399: with the winter
// offset the day would end an hour later and let Summer midnight in. Several filters together keep
// only what passes them all, and the rows stay in order of time.
const ListingCase kFilterCases[] = {
    {{}, {"Last minute", "Midnight", "Late", "Next day", "Summer eve", "Summer midnight"}},
    {{"--since", "2000-01-11"}, {"Midnight", "Late", "Next day", "Summer eve", "Summer midnight"}},
    {{"--until", "2000-01-11"}, {"Last minute", "Midnight", "Late"}},
    {{"--since", "2000-01-11", "--until", "2000-01-11"}, {"Midnight", "Late"}},
    {{"--until", "2000-01-10"}, {"Last minute"}},
    {{"--since", "2000-01-13", "--until", "2000-06-30"}, {"Summer eve"}},
    {{"--since", "2000-07-01"}, {"Summer midnight"}},
    {{"--since", "2000-07-02"}, {}},
    {{"--from", "box owner <box@example.org>"}, {"Last minute"}},
    // A word is matched at word boundaries, a glob against the whole value.
    {{"--from", "box"}, {"Last minute", "Next day"}},
    {{"--from", "*@EXAMPLE.ORG*"}, {"Last minute", "Midnight", "Late", "Next day"}},
    {{"--from", "box*"}, {"Last minute", "Next day"}},
    {{"--", "not", "from:?*"}, {"Summer midnight"}},
    {{"--to", "*ANA*"}, {"Last minute", "Next day"}},
    {{"--to", "?*"}, {"Last minute", "Late", "Next day"}},
    {{"--subject", "L[aA]*"}, {"Last minute", "Late"}},
    {{"--subject", "la?e"}, {"Late"}},
    {{"--subject", "late "}, {"Late"}},
    {{"--subject", "summer*"}, {"Summer eve", "Summer midnight"}},
    {{"--status", "new"}, {"Last minute", "Next day", "Summer eve", "Summer midnight"}},
    {{"--status", "READ"}, {"Midnight"}},
    {{"--status", "Ne"}, {}},
    {{"--attachment"}, {"Last minute", "Late"}},
    {{"--attachment", "--from", "*cy*"}, {"Late"}},
    {{"--attachment", "--status", "new", "--until", "2000-01-11"}, {"Last minute"}},
    {{"--from", "*box*", "--to", "*ana*", "--since", "2000-01-11"}, {"Next day"}},
};

// Compares the whole output, so a message too many, one missing or one out of place fails the
// case. Finding nothing still counts as success, with status 0 and no remark.
TEST_F(ListFiltersTest, EachFilterKeepsTheMessagesOnItsSideOfTheEdge) {
  for (const ListingCase& c : kFilterCases) {
    const ProgramResult result = List(c.arguments);
    std::string what;
    // The joined arguments name the case in a failure; the EXPECT checks let the remaining cases
    // run after one fails.
    for (const std::string& argument : c.arguments) what += argument + " ";
    EXPECT_EQ(result.out, LinesOf(c.subjects)) << what;
    EXPECT_EQ(result.err, "") << what;
    EXPECT_EQ(result.status, 0) << what;
  }
}

// -r turns round whichever order is chosen, after the filters have been applied: with --until
// 2000-01-11 it gives Late, Midnight, Last minute. All six times differ, so the order by time has
// no ties here.
const ListingCase kOrderCases[] = {
    {{"-r"}, {"Summer midnight", "Summer eve", "Next day", "Late", "Midnight", "Last minute"}},
    {{"--reverse", "--until", "2000-01-11"}, {"Late", "Midnight", "Last minute"}},
    // By the sender shown, letter case ignored: "" < "ada" < "box owner" <
    // "box@" < "cy" < "e@x".
    {{"--sort", "from"},
     {"Summer midnight", "Midnight", "Last minute", "Next day", "Late", "Summer eve"}},
    {{"--sort", "subject"},
     {"Last minute", "Late", "Midnight", "Next day", "Summer eve", "Summer midnight"}},
    {{"--sort", "subject", "-r"},
     {"Summer midnight", "Summer eve", "Next day", "Midnight", "Late", "Last minute"}},
    // The file names are the subjects.
    {{"--sort", "name"},
     {"Last minute", "Late", "Midnight", "Next day", "Summer eve", "Summer midnight"}},
    {{"--sort", "when"},
     {"Last minute", "Midnight", "Late", "Next day", "Summer eve", "Summer midnight"}},
};

// Takes each order as a full listing, since LinesOf joins the lines in the sequence the case
// gives.
TEST_F(ListFiltersTest, OrdersByEachKey) {
  for (const ListingCase& c : kOrderCases) {
    const ProgramResult result = List(c.arguments);
    std::string what;
    for (const std::string& argument : c.arguments) what += argument + " ";
    EXPECT_EQ(result.out, LinesOf(c.subjects)) << what;
    EXPECT_EQ(result.status, 0) << what;
  }
}

// Sizes 300, 10 and 10 leave a tie between the two small files, which their times 9 and 2 settle:
// Small too comes first. Order of creation or of file name would put Small first, and time alone
// would put Big between them.
TEST_F(ListFiltersTest, OrdersBySizeThenByTime) {
  const std::string other = Folder() + "/sizes";
  ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
  AddFile("big", Message("", "b@x", "Big", 3), other, std::string(300, 'b'));
  AddFile("small", Message("", "s@x", "Small", 9), other, std::string(10, 's'));
  AddFile("small too", Message("", "t@x", "Small too", 2), other, std::string(10, 't'));
  // --folder lists the new folder in place of the inbox, so none of the samples appear.
  const ProgramResult result = List({"--sort", "size", "--folder", other});
  // The times 2, 3 and 9 fall in the same minute, an hour ahead of UTC in the test zone, so the
  // lines show one date and only their sequence tells the order.
  EXPECT_EQ(result.out, Line("New", "1970-01-01 01:00", "t@x", "Small too") +
                            Line("New", "1970-01-01 01:00", "s@x", "Small") +
                            Line("New", "1970-01-01 01:00", "b@x", "Big"));
}

// Two messages pass both filters, and -r puts Late before Last minute. JSON gives the stored
// values, not the ones shown in a line: seconds for the time, 1 for the attachment, and no "@"
// after the subject.
TEST_F(ListFiltersTest, JsonKeepsTheFiltersAndTheOrder) {
  const ProgramResult result = List({"--json", "-r", "--attachment", "--subject", "l*"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Goes into the expected JSON unescaped, so the path must hold no quote or backslash.
  const std::string inbox = Inbox();
  // One object to a line, its keys sorted and not in the order SetUp stores them, with the file's
  // path last. Late has no MAIL:name key because that attribute was never stored.
  EXPECT_EQ(result.out,
            R"({"BEOS:TYPE":"text/x-email","MAIL:from":"Cy <cy@example.org>",)"
            R"("MAIL:has_attachment":1,"MAIL:status":"Replied","MAIL:subject":"Late",)"
            R"("MAIL:to":"Box <box@example.org>","MAIL:when":947631599,"file":")" +
                inbox + "/Late\"}\n" +
                R"({"BEOS:TYPE":"text/x-email","MAIL:from":"Box Owner <BOX@Example.org>",)"
                R"("MAIL:has_attachment":1,"MAIL:name":"Box Owner","MAIL:status":"New",)"
                R"("MAIL:subject":"Last minute","MAIL:to":"Ana <ana@x.org>",)"
                R"("MAIL:when":947545140,"file":")" +
                inbox + "/Last minute\"}\n");
}

}  // namespace
