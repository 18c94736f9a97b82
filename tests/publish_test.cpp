// Files made without a name (B_CREATE_UNNAMED) and BFile::Publish: no
// entry shows any part of the file before it has its name, and then it is
// whole, the attributes kept beside it included; a taken name changes
// nothing; a file released unpublished leaves nothing; files being made at
// once never take each other's attributes; and what a stopped program left
// is cleared by the next one, what a running one holds is not.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Delivery.h"
#include "Directory.h"
#include "Entry.h"
#include "FaultyFileSystem.h"
#include "File.h"
#include "Node.h"
#include "RunWatcher.h"
#include "SidecarLayout.h"
#include "TestSupport.h"

namespace {

const uint32 kUnnamed = B_READ_WRITE | B_CREATE_FILE | B_CREATE_UNNAMED;

// A value too large for an extended attribute on any Linux file system:
// it goes to the sidecar.
std::string Big(char c) { return std::string(100000, c); }

// The entries of a folder, hidden ones included, sorted.
std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (struct dirent* item = ::readdir(listing))
      if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
        names.push_back(item->d_name);
    ::closedir(listing);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every attribute of the file, name to value, read through the layer.
std::map<std::string, std::string> AttributesOf(const std::string& path) {
  std::map<std::string, std::string> values;
  const BEntry entry(path.c_str());
  const BNode node(&entry);
  std::vector<std::string> names;
  if (node.GetAttrNames(&names) != B_OK) return {{"(cannot list)", path}};
  for (const std::string& name : names) {
    type_code type = 0;
    std::string value;
    if (node.ReadAttrValue(name.c_str(), &type, &value) == B_OK) values[name] = value;
  }
  return values;
}

class RecordingWatcher : public RunWatcher {
 public:
  RecordingWatcher() { SetRunWatcher(this); }
  ~RecordingWatcher() override { SetRunWatcher(nullptr); }
  void SourceOpened(const char*, status_t) override {}
  void SourceRefused(status_t) override {}
  void NewFileFailed(NewFileStep, status_t status) override { failures.push_back(status); }
  void FilePublished(const char* path) override { published.push_back(path); }

  std::vector<status_t> failures;
  std::vector<std::string> published;
};

// Files are made in the inbox, a folder of the test's own.
class PublishTest : public TempFolderTest {
 protected:
  std::string Here(const std::string& name) const { return Inbox() + "/" + name; }

  // A file made without a name, aimed at `name` in the inbox, with its
  // text, a small attribute and, with `big`, one for the sidecar.
  std::unique_ptr<BFile> MakeFile(const char* name, const std::string& text, char big = '\0') {
    BDirectory folder(Inbox().c_str());
    BEntry entry(&folder, name);
    auto file = std::make_unique<BFile>(&entry, kUnnamed);
    EXPECT_EQ(file->InitCheck(), B_OK) << name;
    EXPECT_EQ(file->Write(text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(file->WriteAttr("MAIL:subject", B_STRING_TYPE, 0, "Hi", 3), 3);
    if (big != '\0') {
      const std::string value = Big(big);
      EXPECT_EQ(file->WriteAttr("MAIL:to", B_STRING_TYPE, 0, value.data(), value.size()),
                static_cast<ssize_t>(value.size()));
    }
    return file;
  }

  std::map<std::string, std::string> Expected(char big) const {
    std::map<std::string, std::string> values = {{"MAIL:subject", std::string("Hi", 3)}};
    if (big != '\0') values["MAIL:to"] = Big(big);
    return values;
  }

  // The sidecar root's entries.
  std::vector<std::string> SidecarFolders() const { return EntriesOf(Here(kSidecarFolderName)); }
};

// How a file system may make a file that has no name yet.
enum class Making {
  kUnnamed,       // without any name (O_TMPFILE)
  kHidden,        // under a hidden name, renamed without replacing
  kHiddenLinked,  // under a hidden name, given a second name and rid of the first
};

// Makes the file system of the scope one that makes files as `making` says.
void StageMaking(Making making, FaultyFileSystem* faults) {
  if (making != Making::kUnnamed)
    faults->Fail(Call::kOpen, EOPNOTSUPP, -1, Where::kAnywhere, "", O_TMPFILE);
  if (making == Making::kHiddenLinked)
    faults->Fail(Call::kRename, EINVAL, -1, Where::kAnywhere, "", RENAME_NOREPLACE);
}

TEST_F(PublishTest, FileShowsUnderItsNameOnlyWholeWithItsSidecar) {
  const struct {
    const char* label;
    Making making;
  } cases[] = {
      {"unnamed", Making::kUnnamed},
      {"hidden name", Making::kHidden},
      {"hidden name, no rename that refuses to replace", Making::kHiddenLinked},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = "msg" + std::to_string(number++);
    FaultyFileSystem faults;
    StageMaking(c.making, &faults);
    RecordingWatcher watcher;
    const std::vector<std::string> before = EntriesOf(Inbox());
    std::unique_ptr<BFile> file = MakeFile(name.c_str(), "the text", 'a');
    // Nothing of it stands under its name yet, nor in its name's sidecar
    // place; its own node reads all of it back.
    EXPECT_FALSE(PathExists(Here(name)));
    EXPECT_FALSE(PathExists(Here(SidecarFolderOf(name))));
    type_code type = 0;
    std::string value;
    ASSERT_EQ(file->ReadAttrValue("MAIL:to", &type, &value), B_OK);
    EXPECT_TRUE(value == Big('a'));
    std::vector<std::string> names;
    ASSERT_EQ(file->GetAttrNames(&names), B_OK);
    EXPECT_EQ(names, (std::vector<std::string>{"MAIL:subject", "MAIL:to"}));

    ASSERT_EQ(file->Publish(name.c_str()), B_OK);
    std::vector<std::string> after = before;
    after.push_back(name);
    if (std::find(after.begin(), after.end(), kSidecarFolderName) == after.end())
      after.push_back(kSidecarFolderName);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(EntriesOf(Inbox()), after) << "the name alone is new: no hidden one stays";
    EXPECT_EQ(ReadFile(Here(name)), "the text");
    EXPECT_EQ(AttributesOf(Here(name)), Expected('a'));
    EXPECT_EQ(EntriesOf(Here(SidecarFolderOf(name))).size(), 2u) << "its mark and its value";
    EXPECT_EQ(watcher.published, std::vector<std::string>{Here(name)});
    EXPECT_TRUE(watcher.failures.empty());
    EXPECT_EQ(file->Publish("again"), B_NOT_ALLOWED) << "a file has its name once";
  }
  EXPECT_EQ(SidecarFolders(), (std::vector<std::string>{"msg0", "msg1", "msg2"}));
}

TEST_F(PublishTest, FileReleasedUnpublishedLeavesNothing) {
  for (const Making making : {Making::kUnnamed, Making::kHidden}) {
    for (const char big : {'\0', 'a'}) {
      FaultyFileSystem faults;
      StageMaking(making, &faults);
      MakeFile("msg", "the text", big).reset();
      std::vector<std::string> left = EntriesOf(Inbox());
      left.erase(std::remove(left.begin(), left.end(), kSidecarFolderName), left.end());
      EXPECT_TRUE(left.empty()) << "no name, hidden or not";
      EXPECT_TRUE(SidecarFolders().empty()) << "its own sidecar folder goes with it";
    }
  }
}

TEST_F(PublishTest, TakenNameChangesNothingAndTheNextIsTaken) {
  const std::string taken = WriteFile("boot/home/mail/in/taken", "someone else's");
  ASSERT_EQ(::symlink(Here("nowhere").c_str(), Here("dangling").c_str()), 0);
  const FileSnapshot before = SnapshotOf(taken);
  RecordingWatcher watcher;
  std::unique_ptr<BFile> file = MakeFile("taken", "the text", 'a');
  for (const char* name : {"taken", "dangling"})
    EXPECT_EQ(file->Publish(name), B_FILE_EXISTS) << name;
  EXPECT_TRUE(AttributesOf(taken).empty());
  EXPECT_TRUE(SnapshotOf(taken) == before);
  char target[4096];
  const ssize_t length = ::readlink(Here("dangling").c_str(), target, sizeof(target));
  EXPECT_EQ(std::string(target, length > 0 ? static_cast<size_t>(length) : 0), Here("nowhere"));
  EXPECT_FALSE(PathExists(Here("nowhere")));
  EXPECT_TRUE(watcher.published.empty());
  EXPECT_TRUE(watcher.failures.empty()) << "a taken name is no failure";

  ASSERT_EQ(file->Publish("free"), B_OK);
  EXPECT_EQ(ReadFile(Here("free")), "the text");
  EXPECT_EQ(AttributesOf(Here("free")), Expected('a'));
  EXPECT_EQ(SidecarFolders(), std::vector<std::string>{"free"});
  EXPECT_TRUE(SnapshotOf(taken) == before);
}

TEST_F(PublishTest, FilesMadeAtOnceForOneNameKeepTheirOwnAttributes) {
  // The first takes the name; the second finds it taken.
  {
    std::unique_ptr<BFile> first = MakeFile("msg", "first", 'a');
    std::unique_ptr<BFile> second = MakeFile("msg", "second", 'b');
    ASSERT_EQ(first->Publish("msg"), B_OK);
    EXPECT_EQ(second->Publish("msg"), B_FILE_EXISTS);
    ASSERT_EQ(second->Publish("msg2"), B_OK);
  }
  // The first holds the sidecar place of a name taken by a plain file
  // when the second comes for it: the place is passed over as taken.
  WriteFile("boot/home/mail/in/plain", "plain");
  {
    std::unique_ptr<BFile> first = MakeFile("plain", "third", 'c');
    std::unique_ptr<BFile> second = MakeFile("plain", "fourth", 'd');
    EXPECT_EQ(first->Publish("plain"), B_FILE_EXISTS);
    EXPECT_EQ(second->Publish("plain"), B_FILE_EXISTS);
    // Neither the plain file's removal nor a new file under its name may
    // take the place the first one holds.
    BEntry plain(Here("plain").c_str());
    ASSERT_EQ(plain.Remove(), B_OK);
    EXPECT_EQ(second->Publish("plain"), B_FILE_EXISTS);
    ASSERT_EQ(first->Publish("plain3"), B_OK);
    ASSERT_EQ(second->Publish("plain"), B_OK) << "free once the first has moved on";
  }
  const struct {
    const char* name;
    const char* text;
    char big;
  } files[] = {{"msg", "first", 'a'},
               {"msg2", "second", 'b'},
               {"plain3", "third", 'c'},
               {"plain", "fourth", 'd'}};
  for (const auto& f : files) {
    EXPECT_EQ(ReadFile(Here(f.name)), f.text) << f.name;
    EXPECT_EQ(AttributesOf(Here(f.name)), Expected(f.big)) << f.name;
  }
  EXPECT_EQ(SidecarFolders(), (std::vector<std::string>{"msg", "msg2", "plain", "plain3"}));
}

// What a deleted file left in the sidecar place of a name: a value and the
// mark of a file long gone.
void LeaveStaleSidecar(const std::string& name, const std::string& root) {
  ::mkdir((root + "/" + kSidecarFolderName).c_str(), 0755);
  ::mkdir((root + "/" + SidecarFolderOf(name)).c_str(), 0755);
  const std::string value = StoredValue("CSTR", std::string("old <old>", 10));
  FILE* file = std::fopen((root + "/" + SidecarPathOf(name, "MAIL:cc")).c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fwrite(value.data(), 1, value.size(), file);
  std::fclose(file);
  file = std::fopen((root + "/" + SidecarFolderOf(name) + "/%owner").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("0:0 1 1.1", file);
  std::fclose(file);
}

TEST_F(PublishTest, StaleSidecarInTheNamesPlaceIsClearedBeforeAValueGoesThere) {
  LeaveStaleSidecar("msg", Inbox());
  std::unique_ptr<BFile> file = MakeFile("msg", "the text", 'a');
  EXPECT_FALSE(PathExists(Here(SidecarFolderOf("msg")))) << "cleared by the first value";
  ASSERT_EQ(file->Publish("msg"), B_OK);
  EXPECT_EQ(AttributesOf(Here("msg")), Expected('a'));
}

TEST_F(PublishTest, StaleSidecarThatCannotBeClearedFailsTheValueAndIsNeverMarked) {
  LeaveStaleSidecar("msg", Inbox());
  const std::string mark = Here(SidecarFolderOf("msg") + "/%owner");
  const std::string markBefore = ReadFile(mark);
  FaultyFileSystem faults;
  faults.Fail(Call::kRemove, EPERM, -1, Where::kSidecar, "MAIL:cc");
  BDirectory folder(Inbox().c_str());
  BEntry entry(&folder, "msg");
  BFile file(&entry, kUnnamed);
  ASSERT_EQ(file.InitCheck(), B_OK);
  const std::string value = Big('a');
  EXPECT_LT(file.WriteAttr("MAIL:to", B_STRING_TYPE, 0, value.data(), value.size()), 0);
  // The old value stays where it was, under its old mark or none, but
  // never under the new file's.
  EXPECT_TRUE(PathExists(Here(SidecarPathOf("msg", "MAIL:cc"))));
  EXPECT_TRUE(!PathExists(mark) || ReadFile(mark) == markBefore);
  EXPECT_FALSE(PathExists(Here(SidecarPathOf("msg", "MAIL:to"))));
  type_code type = 0;
  std::string old;
  EXPECT_EQ(file.ReadAttrValue("MAIL:cc", &type, &old), B_ENTRY_NOT_FOUND);
}

// Delivery with sync on for the scope.
class ScopedSyncDelivery {
 public:
  ScopedSyncDelivery() { SetSyncDelivery(true); }
  ~ScopedSyncDelivery() {
    (void)SyncDeliveredFolders();
    SetSyncDelivery(false);
  }
};

TEST_F(PublishTest, WithSyncTheFileAndItsValuesReachTheDeviceBeforeItsName) {
  {
    FaultyFileSystem counted;
    MakeFile("plain", "text", 'a')->Publish("plain");
    EXPECT_EQ(counted.CallsOf(Call::kSync), 0) << "without sync nothing waits for the device";
  }
  const ScopedSyncDelivery sync;
  {
    // A flush that fails: the file gets no name, and the watcher hears why.
    FaultyFileSystem faults;
    RecordingWatcher watcher;
    std::unique_ptr<BFile> file = MakeFile("msg", "text", 'a');
    faults.Fail(Call::kSync, EIO);
    EXPECT_EQ(file->Publish("msg"), StatusFromErrno(EIO));
    EXPECT_FALSE(PathExists(Here("msg")));
    EXPECT_EQ(watcher.failures, std::vector<status_t>{StatusFromErrno(EIO)});
  }
  FaultyFileSystem counted;
  std::unique_ptr<BFile> file = MakeFile("msg", "text", 'a');
  ASSERT_EQ(file->Publish("msg"), B_OK);
  // The sidecar folder's mark and value, the folder itself, the file, the
  // sidecar root once the folder is in place, and the inbox for the root's
  // own entry.
  const int flushed = counted.CallsOf(Call::kSync);
  EXPECT_EQ(flushed, 6);
  EXPECT_EQ(SyncDeliveredFolders(), B_OK);
  EXPECT_EQ(counted.CallsOf(Call::kSync), flushed + 1) << "the folder of the name";
  EXPECT_EQ(SyncDeliveredFolders(), B_OK);
  EXPECT_EQ(counted.CallsOf(Call::kSync), flushed + 1) << "nothing new to flush";
  MakeFile("other", "text")->Publish("other");
  counted.Fail(Call::kSync, EIO);
  EXPECT_EQ(SyncDeliveredFolders(), StatusFromErrno(EIO));
}

// Runs `work` in a child process that then ends at once, destructors and
// all left undone, as a killed program ends; with `hold`, the child waits
// first until the returned descriptor is closed. Returns the child's id.
pid_t RunInChild(const std::function<void()>& work, bool hold, int* release) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[1]);
    work();
    if (hold) {
      char byte;
      while (::read(pipeFds[0], &byte, 1) > 0) {
      }
    }
    ::_exit(0);
  }
  ::close(pipeFds[0]);
  *release = pipeFds[1];
  return child;
}

// Leaves an unnamed file with a sidecar value aimed at `name` in the
// inbox; `hidden` where the file system makes files without a name
// only under a hidden one.
void LeaveUnnamedFile(const std::string& inbox, const char* name, bool hidden) {
  FaultyFileSystem faults;
  if (hidden) faults.Fail(Call::kOpen, EOPNOTSUPP, -1, Where::kAnywhere, "", O_TMPFILE);
  BDirectory folder(inbox.c_str());
  BEntry entry(&folder, name);
  BFile* file = new BFile(&entry, kUnnamed);  // never released: the process stops
  const std::string value = Big('z');
  file->WriteAttr("MAIL:to", B_STRING_TYPE, 0, value.data(), value.size());
}

TEST_F(PublishTest, WhatAStoppedRunLeftIsClearedByTheNextAndWhatALiveOneHoldsIsNot) {
  const std::string message =
      WriteFile("note.eml", "From: Ann <a@x>\r\nTo: Friend <friend>\r\n\r\nHello.\r\n");
  // This process clears the inbox's leftovers once, now, so that the
  // children made from it leave theirs for the next run alone.
  {
    BDirectory folder(Inbox().c_str());
    BEntry entry(&folder, "first");
    BFile first(&entry, kUnnamed);
    ASSERT_EQ(first.InitCheck(), B_OK);
  }
  int stoppedRelease = -1;
  int liveRelease = -1;
  for (const bool hidden : {false, true}) {
    const pid_t stopped =
        RunInChild([&] { LeaveUnnamedFile(Inbox(), "Ann _0", hidden); }, false, &stoppedRelease);
    ASSERT_GT(stopped, 0);
    ::waitpid(stopped, nullptr, 0);
    ::close(stoppedRelease);
  }
  const pid_t live =
      RunInChild([&] { LeaveUnnamedFile(Inbox(), "Ann _1", true); }, true, &liveRelease);
  ASSERT_GT(live, 0);
  // The live one has made its files once the pending folders are three.
  for (int wait = 0; wait < 500 && EntriesOf(Inbox() + "/" + kSidecarFolderName).size() < 3; ++wait)
    ::usleep(10000);
  ASSERT_EQ(EntriesOf(Inbox()).size(), 3u) << "the sidecar root and two hidden files";
  ASSERT_EQ(EntriesOf(Inbox() + "/" + kSidecarFolderName).size(), 3u);

  // The next run: what the stopped one left goes, the live one's stays.
  ProgramResult run = RunProgram({HOST_PROGRAM, "--boot", Boot(), message});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> inbox = EntriesOf(Inbox());
  EXPECT_EQ(inbox.size(), 3u) << "the message, the sidecar root, the live hidden file";
  EXPECT_TRUE(PathExists(Inbox() + "/Ann _0"));
  EXPECT_EQ(EntriesOf(Inbox() + "/" + kSidecarFolderName).size(), 1u) << "the live one's folder";

  ::close(liveRelease);
  ::waitpid(live, nullptr, 0);
  run = RunProgram({HOST_PROGRAM, "--boot", Boot(), message});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(EntriesOf(Inbox()), (std::vector<std::string>{kSidecarFolderName, "Ann _0", "Ann _1"}));
  EXPECT_TRUE(EntriesOf(Inbox() + "/" + kSidecarFolderName).empty());
}

}  // namespace
