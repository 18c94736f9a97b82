// SPDX-License-Identifier: MIT
// The file managers' mail columns through the reader's C interface: the
// texts inbox-list shows, nothing of what a hostile sidecar holds, no
// wait on a pipe, and the queue's answers on its descriptor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "integrations/columns/inbox_columns.h"
#include "tests/support/InboxListSupport.h"
#include "tests/support/Programs.h"

namespace {

// The texts of the four columns, or none for a file that gets no columns.
using Columns = std::vector<std::string>;
const Columns kNoColumns;

Columns Split(const char* texts, size_t size) {
  Columns columns;
  for (size_t at = 0; at < size;) {
    const std::string text(texts + at);
    columns.push_back(text);
    at += text.size() + 1;
  }
  return columns;
}

Columns Read(const std::string& path) {
  char* texts = nullptr;
  size_t size = 0;
  const int isMail = inbox_columns_read(path.c_str(), &texts, &size);
  const Columns columns = isMail ? Split(texts, size) : kNoColumns;
  inbox_columns_free(texts);
  return columns;
}

std::string Stored(const std::string& text) { return std::string("CSTR", 4) + text + '\0'; }

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

class ColumnReaderTest : public InboxListTest {
 protected:
  // A message whose MAIL:from is too long for an extended attribute, so
  // that the sidecar holds it, marked with its owner. Returns the path of
  // the sidecar file that holds the value.
  std::string SidecarMessage(const std::string& name) {
    AddFile(name, Message("Ann", std::string(20000, 'a'), "kept", 947504096));
    const std::string value = Inbox() + "/.attributes/" + name + "/MAIL:from";
    struct stat st;
    EXPECT_EQ(::lstat(value.c_str(), &st), 0) << "the value did not go to the sidecar";
    return value;
  }

  // The case's file names and what each one's columns must be.
  std::map<std::string, Columns> MakeInbox();

  const ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

std::map<std::string, Columns> ColumnReaderTest::MakeInbox() {
  std::map<std::string, Columns> want;
  AddFile("plain",
          Message("Ann", "Ann <ann@example.org>", "=?UTF-8?Q?Caf=C3=A9?= at noon", 947504096));
  want["plain"] = {"Ann <ann@example.org>", "Café at noon", "2000-01-10 12:34", "New"};
  AddFile("no-time", Message("Bob", "bob@example.org", "zero", 0));
  want["no-time"] = {"bob@example.org", "zero", "-", "New"};
  AddFile("bare", {MailType(), Text("MAIL:subject", "line\nfeed \x1B[31m")});
  want["bare"] = {"", "line\\nfeed \\x1B[31m", "", ""};
  AddFile("long", Message("Cy", std::string(20000, 'c'), "long", 947504096));
  want["long"] = {std::string(20000, 'c'), "long", "2000-01-10 12:34", "New"};
  // Sidecar values that are a link to a device, a pipe, a huge file: the
  // value is left out, the rest shown.
  const Columns keptRest = {"", "kept", "2000-01-10 12:34", "New"};
  std::string value = SidecarMessage("to-zero");
  EXPECT_EQ(::unlink(value.c_str()), 0);
  EXPECT_EQ(::symlink("/dev/zero", value.c_str()), 0);
  want["to-zero"] = keptRest;
  value = SidecarMessage("to-fifo");
  EXPECT_EQ(::unlink(value.c_str()), 0);
  EXPECT_EQ(::mkfifo(value.c_str(), 0600), 0);
  want["to-fifo"] = keptRest;
  value = SidecarMessage("huge");
  EXPECT_EQ(::truncate(value.c_str(), off_t{64} << 20), 0);
  want["huge"] = keptRest;
  // A value planted where no sidecar folder of the file's own was.
  AddFile("planted", {MailType(), Text("MAIL:from", "Ann <ann@example.org>")});
  EXPECT_EQ(::mkdir((Inbox() + "/.attributes/planted").c_str(), 0700), 0);
  WriteBytes(Inbox() + "/.attributes/planted/MAIL:subject",
             Stored("Planted: your account is locked"));
  want["planted"] = {"Ann <ann@example.org>", "", "", ""};
  // What is no message.
  AddFile("text", {{"BEOS:TYPE", B_MIME_STRING_TYPE, std::string("text/plain", 11)}});
  want["text"] = kNoColumns;
  AddFile("untyped", {});
  want["untyped"] = kNoColumns;
  EXPECT_EQ(::symlink((Inbox() + "/plain").c_str(), (Inbox() + "/link").c_str()), 0);
  want["link"] = kNoColumns;
  EXPECT_EQ(::mkfifo((Inbox() + "/fifo").c_str(), 0600), 0);
  want["fifo"] = kNoColumns;
  EXPECT_EQ(::mkdir((Inbox() + "/folder").c_str(), 0700), 0);
  want["folder"] = kNoColumns;
  want["gone"] = kNoColumns;
  return want;
}

TEST_F(ColumnReaderTest, ShowsWhatTheListingShowsAndNothingOfAHostileSidecar) {
  for (const auto& [name, columns] : MakeInbox())
    EXPECT_EQ(Read(Inbox() + "/" + name), columns) << name;
  EXPECT_EQ(Read(""), kNoColumns);
  EXPECT_EQ(Read(Inbox() + "/"), kNoColumns);
}

TEST_F(ColumnReaderTest, TheQueueAnswersEachTicketOnItsDescriptor) {
  const std::map<std::string, Columns> want = MakeInbox();
  InboxColumnsQueue* queue = inbox_columns_queue_new(3);
  ASSERT_NE(queue, nullptr);
  std::vector<std::string> names;
  for (const auto& [name, columns] : want) {
    inbox_columns_queue_submit(queue, (Inbox() + "/" + name).c_str(), names.size());
    names.push_back(name);
  }
  std::map<std::string, Columns> got;
  pollfd ready{inbox_columns_queue_fd(queue), POLLIN, 0};
  while (got.size() < names.size()) {
    ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "no answer after " << got.size();
    uint64_t ticket = 0;
    char* texts = nullptr;
    size_t size = 0;
    while (inbox_columns_queue_take(queue, &ticket, &texts, &size)) {
      ASSERT_LT(ticket, names.size());
      got[names[ticket]] = texts != nullptr ? Split(texts, size) : kNoColumns;
      inbox_columns_free(texts);
    }
  }
  EXPECT_EQ(got, want);
  // Every answer taken: the descriptor no longer wakes the main loop.
  EXPECT_EQ(::poll(&ready, 1, 0), 0);
  inbox_columns_queue_free(queue);
}

}  // namespace
