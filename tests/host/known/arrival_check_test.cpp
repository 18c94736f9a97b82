// SPDX-License-Identifier: MIT
// What a new message passes before its name: one verdict for each item,
// however often it is asked, a text known only once it was named, and
// the status its flags give.
#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <string>

#include "host/known/ArrivalCheck.h"
#include "host/known/TextDigest.h"
#include "platform/Entry.h"
#include "platform/Node.h"
#include "tests/support/TestSupport.h"

namespace {

// Puts real files through an ArrivalCheck and looks at the verdict, and at the "MAIL:status"
// attribute left on the file. The fixture writes a message into a temporary folder and opens it
// twice, as a BNode for its attributes and as a read-only descriptor for its bytes. BeginItem
// comes before Check; what became of the file is then told by Named, or by Waiting and later
// WaitingSettled. In the tests of known texts a set in memory takes the inbox's place; the check
// owns it, so it counts its questions in an int of the test's.
class CountingTexts : public KnownTexts {
 public:
  explicit CountingTexts(int* questions) : questions_(questions) {}
  bool Has(const TextDigest& text) override {
    ++*questions_;
    return texts_.count(text.sha256) != 0;
  }
  void Add(const TextDigest& text) override { texts_.insert(text.sha256); }

 private:
  int* questions_;
  std::set<std::string> texts_;
};

class ArrivalCheckTest : public TempFolderTest {
 protected:
  // A new message file holding `text`, as the check is shown it.
  struct NewFile {
    BEntry entry;
    BNode node;
    int fd = -1;
    // A copy would close the same descriptor twice, so Make fills a NewFile in place through a
    // pointer.
    ~NewFile() {
      if (fd >= 0) ::close(fd);
    }
  };
  // A failed ASSERT returns from Make alone, not from the test that called it; fd is then still
  // negative and the destructor skips it.
  void Make(const std::string& name, const std::string& text, NewFile* file) {
    const std::string path = WriteFile(name, text);
    file->entry.SetTo(path.c_str());
    ASSERT_EQ(file->node.SetTo(&file->entry), B_OK);
    file->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file->fd, 0);
  }
  static SelectionItem Item(const std::string& label, int64_t messageNumber = 0) {
    SelectionItem item;
    item.label = label;
    item.messageNumber = messageNumber;
    return item;
  }
  static std::string Status(const BNode& node) {
    type_code type = 0;
    std::string value;
    return node.ReadAttrValue("MAIL:status", &type, &value) == B_OK ? value : "(none)";
  }
};

TEST_F(ArrivalCheckTest, ATextIsKnownOnceNamedAndEachItemHasOneVerdict) {
  int questions = 0;
  ArrivalCheck check(std::make_unique<CountingTexts>(&questions), false);
  NewFile first, second, third;
  Make("first", "From: A\r\n\r\nSame\r\n", &first);
  Make("second", "From: A\r\n\r\nSame\r\n", &second);
  Make("third", "From: A\r\n\r\nSame\r\n", &third);

  check.BeginItem(Item("a.eml"));
  EXPECT_EQ(check.Check(first.node, first.fd).file, WholeFile::kName);
  EXPECT_EQ(check.Check(first.node, first.fd).file, WholeFile::kName) << "a name taken meanwhile";
  EXPECT_EQ(questions, 1) << "asked once for the item";
  // The first never got its name, so its text is not in the inbox; the
  // second does.
  check.BeginItem(Item("b.eml"));
  EXPECT_EQ(check.Check(second.node, second.fd).file, WholeFile::kName);
  // Named is what makes the text of the item checked last a known one; without it c.eml would get
  // kName just as b.eml did after a.eml.
  check.Named();

  check.BeginItem(Item("c.eml"));
  const ArrivalCheck::Verdict known = check.Check(third.node, third.fd);
  EXPECT_EQ(known.file, WholeFile::kLeaveUnnamed);
  EXPECT_TRUE(known.alreadyInInbox);
  EXPECT_EQ(known.failure, B_OK);
  EXPECT_EQ(Status(third.node), "(none)") << "nothing set on a file left out";
}

TEST_F(ArrivalCheckTest, AWaitingTextCountsAsKnownUntilItIsGivenUp) {
  int questions = 0;
  ArrivalCheck check(std::make_unique<CountingTexts>(&questions), false);
  NewFile files[4];
  for (int i = 0; i < 4; ++i) Make("f" + std::to_string(i), "From: A\r\n\r\nSame\r\n", &files[i]);
  const auto verdictOf = [&check](NewFile& file) { return check.Check(file.node, file.fd); };

  check.BeginItem(Item("a.eml"));
  EXPECT_FALSE(verdictOf(files[0]).alreadyInInbox);
  // The number is the key by which WaitingSettled later finds this text again; it stands for
  // a.eml, the item checked last.
  check.Waiting(7);
  check.BeginItem(Item("b.eml"));
  EXPECT_TRUE(verdictOf(files[1]).alreadyInInbox) << "its equal waits in the same batch";
  check.WaitingSettled(7, false);
  check.BeginItem(Item("c.eml"));
  EXPECT_FALSE(verdictOf(files[2]).alreadyInInbox) << "the one that waited was given up";
  check.Waiting(8);
  check.WaitingSettled(8, true);
  check.BeginItem(Item("d.eml"));
  EXPECT_TRUE(verdictOf(files[3]).alreadyInInbox) << "named, and known for good";
}

TEST_F(ArrivalCheckTest, FlagsAreReadFromTheFileNameOrForAnMboxMessageItsHeaders) {
  // With no texts to ask, no message is left out as known, so each case below gets kName.
  ArrivalCheck check(nullptr, true);
  const struct {
    std::string label;
    // 0 is a file of its own, whose flags come from its label: "1.host:2,RS" gives Replied though
    // its header says O. Otherwise it is an mbox message and its headers count, so the ":2,S" in
    // "dir:2,S/box, message 1" sets nothing.
    int64_t messageNumber;
    std::string text;
    // The attribute holds its closing zero byte too, hence the explicit lengths: "Replied" is 7
    // letters and 8 bytes.
    std::string status;
  } cases[] = {
      {"Maildir/cur/1.host:2,RS", 0, "From: A\r\nStatus: O\r\n\r\n", std::string("Replied", 8)},
      {"Maildir/new/2.host", 0, "From: A\r\nStatus: RO\r\n\r\n",
       "(none)"},  // the add-on's New stays
      {"box, message 3", 3, "From: A\r\nStatus: RO\r\n\r\n", std::string("Read", 5)},
      {"dir:2,S/box, message 1", 1, "From: A\r\n\r\n", "(none)"},
  };
  int number = 0;
  for (const auto& c : cases) {
    NewFile file;
    Make("m" + std::to_string(++number), c.text, &file);
    check.BeginItem(Item(c.label, c.messageNumber));
    const ArrivalCheck::Verdict verdict = check.Check(file.node, file.fd);
    EXPECT_EQ(verdict.file, WholeFile::kName) << c.label;
    EXPECT_EQ(Status(file.node), c.status) << c.label;
  }
}

}  // namespace
