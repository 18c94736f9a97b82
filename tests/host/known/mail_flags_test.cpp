// SPDX-License-Identifier: MIT
// The flags --keep-flags reads: a maildir file's name, an mbox message's
// Status and X-Status lines, and the one status word they give.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "host/known/MailFlags.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(MailFlagsTest, AMaildirNameGivesTheWordOfItsFlags) {
  const struct {
    const char* name;
    const char* word;
  } cases[] = {
      {"1000.1.host:2,", "New"},
      {"1000.1.host", "New"},
      {"1000.1.host:2,S", "Read"},
      {"1000.1.host:2,RS", "Replied"},
      {"1000.1.host:2,R", "Replied"},
      {"1000.1.host:2,F", "Flagged"},
      {"1000.1.host:2,FS", "Read"},
      {"1000.1.host:2,FRST", "Trashed"},
      {"1000.1.host:2,ST", "Trashed"},
      {"1000.1.host:2,DP", "New"},   // draft, passed: no word of their own
      {"1000.1.host:2,s", "New"},    // lowercase: a program's own keyword
      {"1000.1.host:2,Sa", "Read"},  // ...beside a flag
      {"1000.S.host", "New"},        // an S in the unique part is no flag
      {"a:2,S:2,", "New"},           // the last ":2," holds the flags
      {"1000.1.host:1,S", "New"},    // experimental info, not flags
      {"", "New"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(StatusWord(FlagsOfMaildirName(c.name)), c.word) << c.name;
}

TEST(MailFlagsTest, MboxStatusLinesGiveTheWordOfTheirFlags) {
  const struct {
    const char* status;
    const char* xStatus;
    const char* word;
  } cases[] = {
      {"", "", "New"},       {"O", "", "New"},    {"RO", "", "Read"},    {"R", "A", "Replied"},
      {"O", "A", "Replied"}, {"RO", "F", "Read"}, {"O", "F", "Flagged"}, {"RO", "AFD", "Trashed"},
      {"", "D", "Trashed"},  {"ro", "", "New"},   {"O", "T", "New"},  // T, a draft in some writers
  };
  for (const auto& c : cases)
    EXPECT_STREQ(StatusWord(FlagsOfMboxStatus(c.status, c.xStatus)), c.word)
        << c.status << " / " << c.xStatus;
}

TEST(MailFlagsTest, TheStatusLinesAreTheFirstOfTheHeaderBlock) {
  const struct {
    const char* text;
    const char* status;
    const char* xStatus;
  } cases[] = {
      {"From: a\r\nStatus: RO\r\nX-Status: A\r\n\r\nBody\r\n", "RO", "A"},
      {"From: a\nstatus:R\nx-status:  F \n\n", "R", "F"},
      {"X-Status: A\r\nStatus: O\r\nStatus: R\r\n\r\n", "O", "A"},
      {"From: a\r\n\r\nStatus: R\r\nX-Status: A\r\n", "", ""},  // in the body
      {"\r\nStatus: R\r\n", "", ""},
      {"X-Original-Status: R\r\nMy-Status: R\r\n\r\n", "", ""},
      {"Status: R", "R", ""},  // no line end at all
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const StatusLines lines = StatusLinesOf(c.text);
    EXPECT_EQ(lines.status, c.status) << c.text;
    EXPECT_EQ(lines.xStatus, c.xStatus) << c.text;
  }
}

class HeaderBlockTest : public TempFolderTest {};

TEST_F(HeaderBlockTest, TheHeaderBlockIsReadUpToItsEmptyLineOrTheLimit) {
  const std::string head = "From: a\r\nStatus: R\r\n";
  // The empty line falls on every place around the reader's chunk.
  for (const size_t padding :
       {size_t{0}, size_t{16380}, size_t{16381}, size_t{16382}, size_t{16383}}) {
    const std::string before = head + "X-Pad: " + std::string(padding, 'p') + "\r\n";
    const std::string path = WriteFile("m", before + "\r\nBody\r\n\r\nmore\r\n");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(HeaderBlockOf(fd, 1 << 20) == before) << padding;
    EXPECT_TRUE(HeaderBlockOf(fd, 10) == before.substr(0, 10)) << padding;
    ::close(fd);
  }
}

}  // namespace
