// SPDX-License-Identifier: MIT
// The texts of an inbox read from its files: only message files, never
// through a link, each read once and only when a text of its size is
// asked about; and the digest they are compared by.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/known/InboxTexts.h"
#include "host/known/TextDigest.h"
#include "tests/support/TestSupport.h"

namespace {

// Asks InboxTexts whether the digest of a text belongs to a file of the inbox, and checks the
// digest functions that rests on. The tests write files into a temporary inbox, open it and call
// Has, while FilesRead shows how many files the answers took. The folder is listed at the first
// Has, so what is written after that question goes unseen unless Add tells of it.
class InboxTextsTest : public TempFolderTest {
 protected:
  // ASSERT cannot be used in a function that returns a value, so a failure is recorded here and
  // null returned; callers must check for null before they ask.
  std::unique_ptr<InboxTexts> Open() {
    Made<std::unique_ptr<InboxTexts>> texts = InboxTexts::Open(Inbox());
    EXPECT_TRUE(texts.Ok()) << texts.Why();
    return texts.Ok() ? texts.Take() : nullptr;
  }
  void InInbox(const std::string& name, const std::string& bytes) {
    WriteFile("boot/home/mail/in/" + name, bytes);
  }
};

TEST(TextDigestTest, IsTheLowercaseHexadecimalSha256OfTheText) {
  EXPECT_EQ(DigestOfText("abc").sha256,
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(DigestOfText("").sha256,
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(DigestOfText("abc").bytes, 3);
}

TEST_F(InboxTextsTest, AFileIsReadWholeFromItsStartWhateverItsOffset) {
  // 200003 bytes with an end unlike the rest, so that a digest begun at offset 1000 or stopped
  // early would differ.
  const std::string text = std::string(200000, 'x') + "end";
  const std::string path = WriteFile("big", text);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 1000, SEEK_SET), 1000);
  Made<TextDigest> digest = DigestOfFile(fd);
  ASSERT_TRUE(digest.Ok()) << digest.Why();
  EXPECT_EQ(digest.Value(), DigestOfText(text));
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 1000) << "the writer's offset stays";
  // A file longer than the limit is a failure, not the digest of its first 1000 bytes.
  EXPECT_FALSE(DigestOfFile(fd, 1000).Ok()) << "past the limit";
  ::close(fd);
}

TEST_F(InboxTextsTest, OnlyTheMessageFilesOfTheSizeAskedAboutAreRead) {
  // Ann's and Bob's texts are 18 bytes each, Cy's is 26. Asking for Bob's reads both files of 18;
  // Dee's text, also 18, is then answered without reading again, and the 17 bytes of "of no file's
  // size" match no file at all.
  InInbox("Ann _1", "From: Ann\r\n\r\nOne\r\n");
  InInbox("Bob _2", "From: Bob\r\n\r\nTwo\r\n");  // the same size
  InInbox("Cy _3", "From: Cy\r\n\r\nA longer one\r\n");
  const std::unique_ptr<InboxTexts> texts = Open();
  ASSERT_NE(texts, nullptr);
  EXPECT_TRUE(texts->Has(DigestOfText("From: Bob\r\n\r\nTwo\r\n")));
  EXPECT_EQ(texts->FilesRead(), 2) << "the two of that size";
  EXPECT_TRUE(texts->Has(DigestOfText("From: Ann\r\n\r\nOne\r\n")));
  EXPECT_FALSE(texts->Has(DigestOfText("From: Dee\r\n\r\nTwo\r\n")));
  EXPECT_EQ(texts->FilesRead(), 2) << "each file read once";
  EXPECT_FALSE(texts->Has(DigestOfText("of no file's size")));
  EXPECT_EQ(texts->FilesRead(), 2);
  EXPECT_TRUE(texts->Has(DigestOfText("From: Cy\r\n\r\nA longer one\r\n")));
  EXPECT_EQ(texts->FilesRead(), 3);
}

TEST_F(InboxTextsTest, AddedTextsAreKnownAndFilesMadeAfterTheFirstLookAreNot) {
  const std::unique_ptr<InboxTexts> texts = Open();
  ASSERT_NE(texts, nullptr);
  // This question makes the listing, while the inbox is still empty. "later" has 5 bytes like
  // "first", so its size has been asked about too.
  EXPECT_FALSE(texts->Has(DigestOfText("first")));
  texts->Add(DigestOfText("first"));
  EXPECT_TRUE(texts->Has(DigestOfText("first")));
  InInbox("Later _1", "later");
  EXPECT_FALSE(texts->Has(DigestOfText("later"))) << "listed once, at the first question";
}

TEST_F(InboxTextsTest, LinksHiddenFilesFoldersAndPipesHoldNoKnownText) {
  const std::string text = "From: Outside\r\n\r\nSecret\r\n";
  const std::string outside = WriteFile("outside", text);
  // The link, the hidden file and the unreadable one all lead to the very text asked for, so
  // reading a wrong one would turn the answer to true.
  ASSERT_EQ(::symlink(outside.c_str(), (Inbox() + "/Link _1").c_str()), 0);
  InInbox(".hidden", text);
  ASSERT_EQ(::mkdir((Inbox() + "/.attributes").c_str(), 0700), 0);
  // Opening a pipe to read normally blocks until a writer comes, so a reader that did not pass it
  // over could hang here.
  ASSERT_EQ(::mkfifo((Inbox() + "/Pipe _2").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((Inbox() + "/Folder _3").c_str(), 0700), 0);
  InInbox("Unreadable _4", text);
  ASSERT_EQ(::chmod((Inbox() + "/Unreadable _4").c_str(), 0), 0);
  const std::unique_ptr<InboxTexts> texts = Open();
  ASSERT_NE(texts, nullptr);
  // As root the unreadable file is read all the same.
  const bool root = ::geteuid() == 0;
  EXPECT_EQ(texts->Has(DigestOfText(text)), root);
  EXPECT_FALSE(texts->Has(DigestOfText("")));
  EXPECT_EQ(texts->FilesRead(), root ? 1 : 0);
}

TEST_F(InboxTextsTest, AnInboxThatCannotBeOpenedIsSaid) {
  Made<std::unique_ptr<InboxTexts>> texts = InboxTexts::Open(PathOf("no-such-folder"));
  ASSERT_FALSE(texts.Ok());
  EXPECT_NE(texts.Why().find("no-such-folder"), std::string::npos) << texts.Why();
}

}  // namespace
