// SPDX-License-Identifier: MIT
// Reading one file of a mail folder: every attribute, those in the sidecar
// too, what could not be read, and what is no file to read.
#include <sys/stat.h>
#include <unistd.h>

#include "index/MessageFile.h"
#include "tests/support/InboxListSupport.h"

namespace {

// Builds real files with attributes in a temporary inbox and reads them back as a MessageFile.
// Tests add entries first and then call Read, which opens the inbox folder anew and passes one
// name to ReadMessageFile. The result code tells whether the entry was a file at all, while
// attributes that could not be read are listed in the file's problems. A last test needs no folder
// and checks how attribute values turn into strings.
class MessageFileTest : public InboxListTest {
 protected:
  ReadResult Read(const char* name, MessageFile* file) const {
    const BDirectory folder(Inbox().c_str());
    return ReadMessageFile(folder, name, file);
  }
};

TEST_F(MessageFileTest, ReadsEveryAttributeSortedWithThoseInTheSidecar) {
  // Large enough that the value is kept in the sidecar; the check for the path below proves it,
  // since otherwise the test would pass without reading one.
  const std::string big(70000, 't');
  AddFile("m", {Time(5), Text("MAIL:to", big), MailType()}, "", "0123456789");
  ASSERT_TRUE(PathExists(Inbox() + "/.attributes/m/MAIL:to"));
  MessageFile file;
  ASSERT_EQ(Read("m", &file), ReadResult::kRead);
  EXPECT_TRUE(file.Complete());
  // The ten bytes of the content; the 70000 bytes of attribute do not count.
  EXPECT_EQ(file.size, 10);
  ASSERT_EQ(file.attributes.size(), 3u);
  EXPECT_EQ(file.attributes[0].name, "BEOS:TYPE");
  EXPECT_EQ(file.attributes[1].name, "MAIL:to");
  EXPECT_EQ(file.attributes[1].value, big + '\0');
  EXPECT_EQ(file.attributes[2].name, "MAIL:when");
  EXPECT_EQ(file.attributes[2].type, B_TIME_TYPE);
  ASSERT_NE(file.Find("MAIL:to"), nullptr);
  EXPECT_EQ(file.Find("MAIL:cc"), nullptr);
  int32_t when = 0;
  EXPECT_TRUE(NumberValue(*file.Find("MAIL:when"), B_TIME_TYPE, &when));
  EXPECT_EQ(when, 5);
  // The value is four bytes wide either way, but the type asked for must be the stored one.
  EXPECT_FALSE(NumberValue(*file.Find("MAIL:when"), B_INT32_TYPE, &when));
}

TEST_F(MessageFileTest, NamesWhatCouldNotBeReadAndKeepsTheRest) {
  const std::string path = AddFile("m", {MailType(), Time(5)});
  SetRawAttribute(path, "MAIL:subject", "abc");
  MessageFile file;
  // One unreadable attribute does not fail the file: the result is still kRead, and the problem
  // carries the attribute's name.
  ASSERT_EQ(Read("m", &file), ReadResult::kRead);
  EXPECT_EQ(file.problems,
            std::vector<std::string>{"MAIL:subject: " + std::string(StatusText(B_BAD_TYPE))});
  EXPECT_EQ(file.attributes.size(), 2u);
}

TEST_F(MessageFileTest, FoldersLinksPipesAndMissingEntriesAreNoFiles) {
  AddFile("m", {MailType()});
  ASSERT_EQ(::mkdir((Inbox() + "/folder").c_str(), 0755), 0);
  // The link leads to a readable message, so the expected result shows that links are not
  // followed.
  ASSERT_EQ(::symlink("m", (Inbox() + "/link").c_str()), 0);
  // Nothing opens the pipe for writing, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo((Inbox() + "/pipe").c_str(), 0600), 0);
  for (const char* name : {"folder", "link", "pipe", "missing"}) {
    MessageFile file;
    EXPECT_EQ(Read(name, &file), ReadResult::kNotAFile) << name;
  }
}

TEST_F(MessageFileTest, SomeAttributesAreAskedForByName) {
  const std::string path = AddFile("m", {MailType(), Time(5), Text("MAIL:from", "f")});
  SetRawAttribute(path, "MAIL:subject", "x");
  const BDirectory folder(Inbox().c_str());
  MessageFile file;
  // Four names, three outcomes: BEOS:TYPE and MAIL:when are read, MAIL:subject becomes the one
  // problem, and MAIL:name, which the file lacks, is not reported. MAIL:from exists but was not
  // asked for, so it stays out.
  const std::vector<std::string> names = {"BEOS:TYPE", "MAIL:name", "MAIL:subject", "MAIL:when"};
  ASSERT_EQ(ReadSomeAttributes(folder, "m", names, &file), ReadResult::kRead);
  ASSERT_EQ(file.attributes.size(), 2u);
  EXPECT_EQ(file.attributes[0].name, "BEOS:TYPE");
  EXPECT_EQ(file.attributes[1].name, "MAIL:when");
  EXPECT_EQ(file.problems.size(), 1u);
}

TEST(MessageFileValues, StringsLoseOneClosingNulAndOtherTypesAreNoStrings) {
  const Attribute text = {"a", B_STRING_TYPE, std::string("x\0", 2)};
  const Attribute mime = {"a", B_MIME_STRING_TYPE, std::string("x\0\0", 3)};
  const Attribute empty = {"a", B_STRING_TYPE, ""};
  const Attribute number = {"a", B_INT32_TYPE, "abcd"};
  std::string_view value;
  EXPECT_TRUE(StringValue(text, &value));
  EXPECT_EQ(value, "x");
  EXPECT_TRUE(StringValue(mime, &value));
  // The length is given because a view made from the literal alone would stop at the first NUL and
  // hide the one that must remain.
  EXPECT_EQ(value, std::string_view("x\0", 2));
  EXPECT_TRUE(StringValue(empty, &value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(StringValue(number, &value));
}

}  // namespace
