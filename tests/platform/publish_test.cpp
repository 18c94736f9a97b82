// SPDX-License-Identifier: MIT
// Files made without a name (B_CREATE_UNNAMED) and BFile::Publish: no
// entry shows any part of the file before it has its name, and then it is
// whole, the attributes kept beside it included, however the file system
// makes such files; a taken name changes nothing; a file released
// unpublished leaves nothing; with sync, everything reaches the device
// before the name.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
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

#include "platform/Directory.h"
#include "platform/Entry.h"
#include "platform/File.h"
#include "platform/Node.h"
#include "platform/RunWatcher.h"
#include "platform/linux/Delivery.h"
#include "platform/linux/SidecarLayout.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/UnnamedFileTest.h"

namespace {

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

class PublishTest : public UnnamedFileTest {};

// How a file system may make a file that has no name yet.
enum class Making {
  kUnnamed,       // without any name (O_TMPFILE)
  kHidden,        // under a hidden name, renamed without replacing
  kHiddenLinked,  // under a hidden name, given a second name and rid of the first
};

// Makes the file system of the scope one that makes files as `making` says.
void StageMaking(Making making, FaultyFileSystem* faults) {
  if (making != Making::kUnnamed)
    faults->Fail(Fault(Call::kOpen, EOPNOTSUPP).Always().WithFlags(O_TMPFILE));
  if (making == Making::kHiddenLinked)
    faults->Fail(Fault(Call::kRename, EINVAL).Always().WithFlags(RENAME_NOREPLACE));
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
    const std::vector<std::string> before = FolderEntries(Inbox(), HiddenEntries::kListed);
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
    EXPECT_EQ(FolderEntries(Inbox(), HiddenEntries::kListed), after)
        << "the name alone is new: no hidden one stays";
    EXPECT_EQ(ReadFile(Here(name)), "the text");
    EXPECT_EQ(AttributesOf(Here(name)), Expected('a'));
    EXPECT_EQ(FolderEntries(Here(SidecarFolderOf(name)), HiddenEntries::kListed).size(), 2u)
        << "its mark and its value";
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
      std::vector<std::string> left = FolderEntries(Inbox(), HiddenEntries::kListed);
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
    faults.Fail(Fault(Call::kSync, EIO));
    EXPECT_EQ(file->Publish("msg"), StatusFromErrno(EIO));
    EXPECT_FALSE(PathExists(Here("msg")));
    EXPECT_EQ(watcher.failures, std::vector<status_t>{StatusFromErrno(EIO)});
  }
  FaultyFileSystem counted;
  std::unique_ptr<BFile> file = MakeFile("msg", "text", 'a');
  ASSERT_EQ(file->Publish("msg"), B_OK);
  // The sidecar folder's two marks and its value, the folder itself, the
  // file, the sidecar root once the folder is in place, and the inbox for
  // the root's own entry.
  const int flushed = counted.CallsOf(Call::kSync);
  EXPECT_EQ(flushed, 7);
  EXPECT_EQ(SyncDeliveredFolders(), B_OK);
  EXPECT_EQ(counted.CallsOf(Call::kSync), flushed + 1) << "the folder of the name";
  EXPECT_EQ(SyncDeliveredFolders(), B_OK);
  EXPECT_EQ(counted.CallsOf(Call::kSync), flushed + 1) << "nothing new to flush";
  MakeFile("other", "text")->Publish("other");
  counted.Fail(Fault(Call::kSync, EIO));
  EXPECT_EQ(SyncDeliveredFolders(), StatusFromErrno(EIO));
}

}  // namespace
