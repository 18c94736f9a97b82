// SPDX-License-Identifier: MIT
// BFile, BEntry and BMessage: what may be opened and how, names in a
// folder, the boot volume, and the selection message.
#include "platform/File.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "platform/Directory.h"
#include "platform/Entry.h"
#include "platform/Message.h"
#include "platform/linux/BootVolume.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/Folders.h"
#include "tests/support/TestSupport.h"

namespace {

// Opens, names and resolves real files, folders, links, a pipe and a socket in a temporary folder,
// and checks both the status returned and what is left on disk. Refusals are compared with a
// snapshot or a listing taken beforehand, so an open that fails but has already created or
// truncated something is noticed. The fixture keeps one socket open until the test ends, and opens
// that might wait forever run on a second thread. The case without a boot volume starts the test
// program again, as that state is lost once another test has set one.
class FileTest : public TempFolderTest {
 protected:
  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
    TempFolderTest::TearDown();
  }

  // A listening socket bound at `path`; false when the path is too long.
  bool MakeSocket(const std::string& path) {
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The array must also hold the terminating NUL, so a path as long as the array is refused
    // already: with Linux's 108 bytes, 107 characters still fit. The strcpy below depends on this
    // check.
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::strcpy(address.sun_path, path.c_str());
    // Stored before bind is tried, so TearDown closes the socket even when bind fails. There is
    // room for one descriptor only, so a test may call this once.
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    return socket_ >= 0 &&
           ::bind(socket_, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) == 0;
  }

 private:
  int socket_ = -1;
};

// Whether BFile takes the path in the mode (InitCheck or GetSize saying
// B_OK), tried on another thread. Should the open wait, as opening a pipe
// with no writer does, the pipe's other end is opened to release it and the
// call counts as blocked.
bool Accepted(const std::string& path, uint32 mode, bool* blocked) {
  // The launch policy is needed: without it the call could be deferred until get(), and wait_for
  // would report neither ready nor a timeout. Path and mode are captured by value.
  auto opened = std::async(std::launch::async, [path, mode] {
    BEntry entry(path.c_str());
    BFile file(&entry, mode);
    off_t size = 0;
    // Either answer counts as acceptance, so a path is refused only if both InitCheck and GetSize
    // say so.
    return file.InitCheck() == B_OK || file.GetSize(&size) == B_OK;
  });
  *blocked = opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
  if (*blocked) {
    // On Linux, opening a pipe for reading and writing does not wait, and it supplies the missing
    // end whether the stuck open wants a reader or a writer. It stays open until the other thread
    // has finished.
    const int release = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    opened.wait();
    if (release >= 0) ::close(release);
  }
  return opened.get();
}

TEST_F(FileTest, OnlyRegularFilesAreOpenedAndNothingBlocks) {
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink(PathOf("nowhere").c_str(), PathOf("dangling").c_str()), 0);
  ASSERT_EQ(::symlink(PathOf("fifo").c_str(), PathOf("to-fifo").c_str()), 0);
  ASSERT_EQ(::symlink(PathOf("folder").c_str(), PathOf("to-folder").c_str()), 0);
  // A temporary folder with a long path can make the socket impossible; the test then goes on with
  // the other kinds.
  const bool haveSocket = MakeSocket(PathOf("socket"));
  std::vector<std::string> refused = {PathOf("folder"),   PathOf("fifo"),    "/dev/null",
                                      PathOf("dangling"), PathOf("to-fifo"), PathOf("to-folder")};
  if (haveSocket) refused.push_back(PathOf("socket"));

  // Each mode could wait or do harm in its own way: reading a pipe waits for a writer, writing
  // waits for a reader, and creating could make the target of the dangling link.
  for (const uint32 mode : {B_READ_ONLY, B_READ_WRITE | B_CREATE_FILE, B_WRITE_ONLY}) {
    for (const std::string& path : refused) {
      bool blocked = false;
      EXPECT_FALSE(Accepted(path, mode, &blocked)) << path << " mode " << mode;
      EXPECT_FALSE(blocked) << path << " mode " << mode;
    }
  }
  EXPECT_FALSE(PathExists(PathOf("nowhere"))) << "created through a dangling link";

  // A missing file, asked for by entry and by ref.
  BEntry entry(PathOf("missing").c_str());
  BFile file(&entry, B_READ_ONLY);
  off_t size = 0;
  EXPECT_NE(file.InitCheck(), B_OK);
  EXPECT_NE(file.GetSize(&size), B_OK);
  const entry_ref ref(PathOf("missing").c_str());
  BFile byRef(&ref, B_READ_ONLY);
  EXPECT_NE(byRef.InitCheck(), B_OK);
  EXPECT_NE(byRef.GetSize(&size), B_OK);
}

TEST_F(FileTest, LinkToARegularFileIsFollowedForReadingOnly) {
  const std::string target = WriteFile("target", "hello");
  ASSERT_EQ(::symlink(target.c_str(), PathOf("link").c_str()), 0);
  BEntry entry(PathOf("link").c_str());
  {
    // Asks for 16 bytes and gets the 5 that exist. The zeroed buffer supplies the NUL that the
    // string comparison needs.
    BFile file(&entry, B_READ_ONLY);
    ASSERT_EQ(file.InitCheck(), B_OK);
    off_t size = 0;
    ASSERT_EQ(file.GetSize(&size), B_OK);
    EXPECT_EQ(size, 5);
    char bytes[16] = {};
    EXPECT_EQ(file.Read(bytes, sizeof(bytes)), 5);
    EXPECT_STREQ(bytes, "hello");
  }
  const FileSnapshot before = SnapshotOf(target);
  // The last mode also asks to erase. A refusal that came only after the target had been opened
  // and truncated would show in the snapshot.
  for (const uint32 mode :
       {B_WRITE_ONLY, B_READ_WRITE, B_READ_WRITE | B_CREATE_FILE, B_WRITE_ONLY | B_ERASE_FILE}) {
    BFile file(&entry, mode);
    EXPECT_NE(file.InitCheck(), B_OK) << "mode " << mode;
    EXPECT_FALSE(file.IsWritable()) << "mode " << mode;
  }
  EXPECT_TRUE(SnapshotOf(target) == before);
}

// The size seen while opening answers the first question only: writes
// through the file and growth from elsewhere show in the answers after it.
TEST_F(FileTest, SizeFollowsWritesAfterTheOpen) {
  const std::string path = WriteFile("grows", "12345");
  BEntry entry(path.c_str());
  // B_OPEN_AT_END is what makes the file grow: 5 bytes and 3 more give 8. Written from the start,
  // "678" would replace "123" and the size would stay 5.
  BFile file(&entry, B_READ_WRITE | B_OPEN_AT_END);
  ASSERT_EQ(file.InitCheck(), B_OK);
  ASSERT_EQ(file.Write("678", 3), 3);
  off_t size = 0;
  ASSERT_EQ(file.GetSize(&size), B_OK);
  EXPECT_EQ(size, 8) << "a write through the file after opening it";

  BFile reader(&entry, B_READ_ONLY);
  ASSERT_EQ(reader.GetSize(&size), B_OK);
  EXPECT_EQ(size, 8);
  // The reader has already answered 8 once. Its next answer must be 9, so it has to ask the file
  // system again and not repeat a remembered size.
  ASSERT_EQ(file.Write("9", 1), 1);
  ASSERT_EQ(reader.GetSize(&size), B_OK);
  EXPECT_EQ(size, 9) << "growth through another descriptor";
}

TEST_F(FileTest, FailIfExistsRefusesAnyEntryOfTheName) {
  const std::string taken = WriteFile("taken", "old");
  const std::string victim = WriteFile("victim", "victim");
  ASSERT_EQ(::symlink(PathOf("nowhere").c_str(), PathOf("dangling").c_str()), 0);
  ASSERT_EQ(::symlink(victim.c_str(), PathOf("to-victim").c_str()), 0);
  const FileSnapshot takenBefore = SnapshotOf(taken), victimBefore = SnapshotOf(victim);

  // The second mode adds B_ERASE_FILE: the refusal must come before anything is erased. For the
  // two links the name itself counts as taken, whether or not the target exists.
  for (const uint32 mode : {B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS,
                            B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS | B_ERASE_FILE}) {
    for (const char* name : {"taken", "dangling", "to-victim"}) {
      BEntry entry(PathOf(name).c_str());
      BFile file;
      EXPECT_EQ(file.SetTo(&entry, mode), B_FILE_EXISTS) << name << " mode " << mode;
      EXPECT_EQ(file.InitCheck(), B_FILE_EXISTS) << name << " mode " << mode;
    }
  }
  EXPECT_TRUE(SnapshotOf(taken) == takenBefore);
  EXPECT_TRUE(SnapshotOf(victim) == victimBefore);
  EXPECT_FALSE(PathExists(PathOf("nowhere")));

  // The counterpart: the same flags on a free name must create the file, or refusing everything
  // would pass the test.
  BEntry entry(PathOf("free").c_str());
  BFile file(&entry, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
  ASSERT_EQ(file.InitCheck(), B_OK);
  EXPECT_TRUE(file.IsWritable());
  EXPECT_EQ(file.Write("new", 3), 3);
  EXPECT_EQ(ReadFile(PathOf("free")), "new");
}

TEST_F(FileTest, EntryExistsForAnyKindOfEntryADanglingLinkIncluded) {
  WriteFile("file", "x");
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(PathOf("nowhere").c_str(), PathOf("dangling").c_str()), 0);
  const struct {
    const char* name;
    bool exists;
  } cases[] = {{"file", true}, {"folder", true}, {"dangling", true}, {"missing", false}};
  BDirectory dir(Folder().c_str());
  ASSERT_EQ(dir.InitCheck(), B_OK);
  for (const auto& c : cases) {
    BEntry inFolder(&dir, c.name);
    // InitCheck says only that the entry names a place. It is B_OK for "missing" too, and Exists
    // alone tells whether something stands there.
    ASSERT_EQ(inFolder.InitCheck(), B_OK) << c.name;
    EXPECT_STREQ(inFolder.Name(), c.name);
    EXPECT_EQ(inFolder.Exists(), c.exists) << c.name;
    BEntry byPath(PathOf(c.name).c_str());
    EXPECT_EQ(byPath.Exists(), c.exists) << c.name;
  }
}

TEST_F(FileTest, EntryInAFolderIsOneNameWithoutSlash) {
  ASSERT_EQ(::mkdir(PathOf("a").c_str(), 0755), 0);
  // The file really exists, so "a/b" can only be refused for its slash, not because nothing is
  // found.
  WriteFile("a/b", "x");
  BDirectory dir(Folder().c_str());
  for (const char* name : {"a/b", "/a", "a/", ""}) {
    BEntry entry;
    EXPECT_NE(entry.SetTo(&dir, name), B_OK) << '"' << name << '"';
    EXPECT_NE(entry.InitCheck(), B_OK) << '"' << name << '"';
    EXPECT_FALSE(entry.Exists()) << '"' << name << '"';
  }
}

TEST_F(FileTest, BootPathsResolveUnderTheBootVolume) {
  // Only a whole first component "/boot" is replaced, so "/bootx" stays as it is. Likewise ".." is
  // refused only as a component of its own: "a..b" and "..c" are ordinary names.
  // "/boot/home/../../etc" shows that a ".." further down is refused as well.
  const struct {
    const char* path;
    bool ok;
    std::string expected;
  } cases[] = {
      {"/boot", true, Boot()},
      {"/boot/", true, Boot() + "/"},
      {"/boot/home/mail/in", true, Boot() + "/home/mail/in"},
      {"/boot/a..b/..c", true, Boot() + "/a..b/..c"},
      {"/bootx", true, "/bootx"},
      {"/bootx/home", true, "/bootx/home"},
      {"/home/boot", true, "/home/boot"},
      {"/etc/passwd", true, "/etc/passwd"},
      {"/boot/..", false, ""},
      {"/boot/../etc", false, ""},
      {"/boot/home/../../etc", false, ""},
  };
  for (const auto& c : cases) {
    // The starting text makes sure that a successful call really sets the result, even where the
    // path comes back unchanged. After a refusal the string is not examined.
    std::string resolved = "untouched";
    const status_t status = ResolvePlatformPath(c.path, &resolved);
    EXPECT_EQ(status == B_OK, c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(resolved, c.expected) << c.path;
    }
  }

  // Listed before anything is opened, hidden names included, to be compared at the end with what
  // the machine's own /boot then holds.
  const std::vector<std::string> realBoot = FolderEntries("/boot", HiddenEntries::kListed);
  BDirectory inbox("/boot/home/mail/in");
  ASSERT_EQ(inbox.InitCheck(), B_OK);
  EXPECT_EQ(std::string(BEntry(&inbox, "new").Path()), Inbox() + "/new");
  BEntry entry("/boot/home/mail/in/new");
  BFile file(&entry, B_READ_WRITE | B_CREATE_FILE);
  ASSERT_EQ(file.InitCheck(), B_OK);
  EXPECT_TRUE(PathExists(Inbox() + "/new"));
  EXPECT_FALSE(PathExists("/boot/home/mail/in/new"));
  EXPECT_EQ(FolderEntries("/boot", HiddenEntries::kListed), realBoot)
      << "nothing is made under the real /boot";
}

// Nothing in a test process can unset the boot volume once a test has set
// it, so the check runs again in a process of its own.
TEST(FreshProcessTest, BootPathsFailWhileNoBootVolumeIsSet) {
  const char kFresh[] = "INBOX_IMPORT_FRESH_PROCESS";
  // The variable tells the two runs apart. The parent, without it, only starts the child and
  // judges its output; the child goes on to the checks below.
  if (getenv(kFresh) == nullptr) {
    char self[PATH_MAX] = {};
    // readlink writes no terminating NUL. The array is zeroed and one byte is held back, so the
    // path always ends properly.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    const ProgramResult run =
        RunProgram({self, "--gtest_filter=FreshProcessTest.BootPathsFailWhileNoBootVolumeIsSet"},
                   "", {std::string(kFresh) + "=1"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // A filter that matches no test can also end with status 0, so the output must say that one
    // test ran and passed. Renaming this test means changing the filter too.
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    return;
  }
  const std::vector<std::string> realBoot = FolderEntries("/boot", HiddenEntries::kListed);
  ASSERT_EQ(BootVolume(), "");
  std::string resolved;
  EXPECT_NE(ResolvePlatformPath("/boot", &resolved), B_OK);
  EXPECT_NE(ResolvePlatformPath("/boot/home/mail/in", &resolved), B_OK);
  EXPECT_EQ(ResolvePlatformPath("/bootx", &resolved), B_OK);
  BDirectory inbox("/boot/home/mail/in");
  EXPECT_NE(inbox.InitCheck(), B_OK);
  BEntry entry("/boot/home/mail/in/new");
  EXPECT_NE(entry.InitCheck(), B_OK);
  BFile file(&entry, B_READ_WRITE | B_CREATE_FILE);
  EXPECT_NE(file.InitCheck(), B_OK);
  // A second path straight under /boot, a folder that usually exists on a real machine. The deeper
  // path could fail merely for lack of folders, while this one could succeed if the name were used
  // literally.
  BEntry top("/boot/new");
  BFile topFile(&top, B_READ_WRITE | B_CREATE_FILE);
  EXPECT_NE(topFile.InitCheck(), B_OK);
  EXPECT_EQ(FolderEntries("/boot", HiddenEntries::kListed), realBoot)
      << "nothing is made under the real /boot";
}

TEST_F(FileTest, MessageGivesRefsInTheOrderAdded) {
  BMessage message(B_REFS_RECEIVED);
  entry_ref ref;
  EXPECT_NE(message.FindRef("refs", 0, &ref), B_OK) << "an empty message";
  // Deliberately not in sorted order, so a message that sorted its refs would be caught. The paths
  // need not exist.
  const char* paths[] = {"/m/3.txt", "/m/1.txt", "/m/2.txt"};
  for (const char* path : paths) {
    const entry_ref added(path);
    ASSERT_EQ(message.AddRef("refs", &added), B_OK);
  }
  for (int32 i = 0; i < 3; ++i) {
    ASSERT_EQ(message.FindRef("refs", i, &ref), B_OK) << i;
    EXPECT_STREQ(ref.path.String(), paths[i]) << i;
  }
  EXPECT_NE(message.FindRef("refs", 3, &ref), B_OK);
  EXPECT_NE(message.FindRef("refs", -1, &ref), B_OK);
  EXPECT_NE(message.FindRef("other", 0, &ref), B_OK);
  // Without an index FindRef gives the first ref added.
  ASSERT_EQ(message.FindRef("refs", &ref), B_OK);
  EXPECT_STREQ(ref.path.String(), paths[0]);

  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
  // A relative path is made absolute against the current folder when the ref is built.
  EXPECT_EQ(std::string(entry_ref("rel/x.txt").path.String()), std::string(cwd) + "/rel/x.txt");
}

TEST_F(FileTest, ReadsDeliverWhatTheFileSystemGives) {
  const std::string path = WriteFile("text", "0123456789");
  BEntry entry(path.c_str());
  BFile file(&entry, B_READ_ONLY);
  ASSERT_EQ(file.InitCheck(), B_OK);
  off_t size = 0;
  ASSERT_EQ(file.GetSize(&size), B_OK);
  EXPECT_EQ(size, 10);
  char bytes[16] = {};
  FaultyFileSystem faults;
  // Installed after the file was opened, the fault still reaches its reads. Read passes the short
  // count on and does not fill up the buffer itself, so a caller wanting all ten bytes has to go
  // on reading: 4, then the remaining 6.
  faults.ShortenNextRead(4);
  EXPECT_EQ(file.Read(bytes, 10), 4);
  EXPECT_EQ(std::string(bytes, 4), "0123");
  EXPECT_EQ(file.Read(bytes, 10), 6) << "the short read happens once";
  EXPECT_EQ(std::string(bytes, 6), "456789");

  BFile again(&entry, B_READ_ONLY);
  // This fault fails a single read. The next one gives all 10 bytes, so the failure neither moved
  // the position nor left the file unusable.
  faults.Fail(Fault(Call::kRead, EIO));
  EXPECT_LT(again.Read(bytes, 10), 0);
  EXPECT_EQ(again.Read(bytes, 10), 10);
}

}  // namespace
