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

// Makes files with MakeFile, publishes them while FaultyFileSystem fails or counts chosen calls,
// and compares the folder, texts, attributes and sidecar folders with what should be there.
// Without sync, Publish gives the name at once; with sync, it sets the name aside and the file
// waits until FinishDeliveries names the batch or gives it up. The watcher keeps what is reported
// on the way, so a test can tell a published file from one that is waiting, named or given up.
class RecordingWatcher : public RunWatcher {
 public:
  RecordingWatcher() { SetRunWatcher(this); }
  // Sets no watcher rather than the one before, so two recorders in nested scopes would leave the
  // outer one unregistered.
  ~RecordingWatcher() override { SetRunWatcher(nullptr); }
  void SourceOpened(const char*, status_t) override {}
  void SourceRefused(status_t) override {}
  void NewFileFailed(NewFileStep, status_t status) override { failures.push_back(status); }
  void FilePublished(const char* path) override { published.push_back(path); }
  void FileWaiting(uint64 ticket) override { waiting.push_back(ticket); }
  void WaitingFileNamed(uint64 ticket, const char* path) override {
    named.emplace_back(ticket, path);
  }
  void WaitingFileFailed(uint64 ticket, NewFileStep step, status_t status) override {
    // Holds even when a batch is given up because a name could not be given: the kLink case below
    // reports kFlush as its step as well.
    EXPECT_EQ(step, NewFileStep::kFlush);
    given.emplace_back(ticket, status);
  }

  std::vector<status_t> failures;
  std::vector<std::string> published;
  std::vector<uint64> waiting;
  // Tickets here are those FileWaiting handed out, which is how a name is matched to its waiting
  // file.
  std::vector<std::pair<uint64, std::string>> named;
  std::vector<std::pair<uint64, status_t>> given;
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
  // The faults add up: kUnnamed stages none, kHidden loses O_TMPFILE, and kHiddenLinked loses both
  // that and the rename that refuses to replace.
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
    // Taken before the file is made, so a hidden name that outlived Publish would show as an extra
    // entry. The passes share one inbox: the second starts with msg0 already there.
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
    // The sidecar root may first appear during a pass; once it is in the earlier listing, adding
    // it again would make the comparison fail.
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
  // The refused second Publish in each pass must not have left a sidecar folder for "again".
  EXPECT_EQ(SidecarFolders(), (std::vector<std::string>{"msg0", "msg1", "msg2"}));
}

TEST_F(PublishTest, FileReleasedUnpublishedLeavesNothing) {
  // kHiddenLinked is left out because it differs from kHidden only in how the final name is given,
  // a step these files never reach.
  for (const Making making : {Making::kUnnamed, Making::kHidden}) {
    for (const char big : {'\0', 'a'}) {
      FaultyFileSystem faults;
      StageMaking(making, &faults);
      // The file is released at once, while the staged faults still apply, so its cleanup runs
      // under them too.
      MakeFile("msg", "the text", big).reset();
      std::vector<std::string> left = FolderEntries(Inbox(), HiddenEntries::kListed);
      // The shared sidecar root may stay behind; anything else in the listing is a leftover.
      left.erase(std::remove(left.begin(), left.end(), kSidecarFolderName), left.end());
      EXPECT_TRUE(left.empty()) << "no name, hidden or not";
      EXPECT_TRUE(SidecarFolders().empty()) << "its own sidecar folder goes with it";
    }
  }
}

TEST_F(PublishTest, TakenNameChangesNothingAndTheNextIsTaken) {
  const std::string taken = WriteFile("boot/home/mail/in/taken", "someone else's");
  // A link to a missing target still takes its name. A check that followed links would call it
  // free, and writing through it would create "nowhere".
  ASSERT_EQ(::symlink(Here("nowhere").c_str(), Here("dangling").c_str()), 0);
  const FileSnapshot before = SnapshotOf(taken);
  RecordingWatcher watcher;
  std::unique_ptr<BFile> file = MakeFile("taken", "the text", 'a');
  // The same file is refused twice and then published as "free" below, so a refusal must leave it
  // whole and still publishable.
  for (const char* name : {"taken", "dangling"})
    EXPECT_EQ(file->Publish(name), B_FILE_EXISTS) << name;
  EXPECT_TRUE(AttributesOf(taken).empty());
  EXPECT_TRUE(SnapshotOf(taken) == before);
  char target[4096];
  // readlink adds no terminating null, so the string is built from the returned length; a failure,
  // -1, becomes an empty string and fails the comparison.
  const ssize_t length = ::readlink(Here("dangling").c_str(), target, sizeof(target));
  EXPECT_EQ(std::string(target, length > 0 ? static_cast<size_t>(length) : 0), Here("nowhere"));
  EXPECT_FALSE(PathExists(Here("nowhere")));
  EXPECT_TRUE(watcher.published.empty());
  EXPECT_TRUE(watcher.failures.empty()) << "a taken name is no failure";

  ASSERT_EQ(file->Publish("free"), B_OK);
  EXPECT_EQ(ReadFile(Here("free")), "the text");
  EXPECT_EQ(AttributesOf(Here("free")), Expected('a'));
  // A single folder shows that the values followed the file to its final name and none stayed
  // behind for "taken" or "dangling".
  EXPECT_EQ(SidecarFolders(), std::vector<std::string>{"free"});
  EXPECT_TRUE(SnapshotOf(taken) == before);
}

// Delivery with sync on for the scope.
class ScopedSyncDelivery {
 public:
  ScopedSyncDelivery() { SetSyncDelivery(true); }
  // Empties the batch before sync goes off, so a test that stops early at a failed ASSERT leaves
  // no file waiting for the next one. Watchers and faults declared after this object are already
  // destroyed by then, so this last run is not recorded.
  ~ScopedSyncDelivery() {
    (void)FinishDeliveries();
    SetSyncDelivery(false);
  }
};

TEST_F(PublishTest, WithSyncFilesWaitWithTheirNamesSetAsideAndAreNamedTogetherOnceFlushed) {
  {
    FaultyFileSystem counted;
    MakeFile("plain", "text", 'a')->Publish("plain");
    EXPECT_EQ(counted.CallsOf(Call::kSync), 0) << "without sync nothing waits for the device";
  }
  const ScopedSyncDelivery sync;
  RecordingWatcher watcher;
  FaultyFileSystem counted;
  std::unique_ptr<BFile> first = MakeFile("one", "text", 'a');
  std::unique_ptr<BFile> second = MakeFile("two", "more text");
  ASSERT_EQ(first->Publish("one"), B_OK);
  ASSERT_EQ(second->Publish("two"), B_OK);
  EXPECT_NE(first->InitCheck(), B_OK) << "the file went to the batch";
  EXPECT_EQ(watcher.waiting.size(), 2u);
  EXPECT_TRUE(watcher.published.empty());
  EXPECT_FALSE(PathExists(Here("one")));
  BDirectory folder(Here("").c_str());
  // The path check above finds nothing on disk, yet BEntry must count the name as taken, or two
  // waiting files could choose the same one.
  const BEntry setAside(&folder, "one", false);
  EXPECT_TRUE(setAside.Exists()) << "a name set aside is taken";
  EXPECT_EQ(MakeFile("one", "another", 'b')->Publish("one"), B_FILE_EXISTS);
  EXPECT_EQ(Waiting().files, 2);
  // The texts alone count: "text" is 4 bytes and "more text" 9, which makes 13. The refused
  // "another" adds neither a file nor bytes.
  EXPECT_EQ(Waiting().bytes, 13);
  const int before = counted.CallsOf(Call::kSync);

  ASSERT_EQ(FinishDeliveries(), B_OK);
  EXPECT_EQ(Waiting().files, 0);
  EXPECT_EQ(ReadFile(Here("one")), "text");
  EXPECT_EQ(AttributesOf(Here("one")), Expected('a'));
  EXPECT_EQ(ReadFile(Here("two")), "more text");
  // "plain" comes from the part without sync; "two" was made without a large value and has no
  // sidecar folder.
  EXPECT_EQ(SidecarFolders(), (std::vector<std::string>{"one", "plain"}));
  ASSERT_EQ(watcher.named.size(), 2u);
  // Files are named in the order they were published, so index 0 is "one" and index 1 is "two".
  EXPECT_EQ(watcher.named[0].first, watcher.waiting[0]);
  EXPECT_EQ(watcher.named[1].second, Here("two"));
  // Nothing reached the device before the batch's flush: both files, the
  // first's values and marks beside it (its value, the owner and pending
  // marks), its sidecar folder and the root, then the folder of the names
  // once.
  EXPECT_EQ(before, 0);
  // Two files, three sidecar files, the sidecar folder, the root and the folder of names: 2 + 3 +
  // 1 + 1 + 1 = 8.
  EXPECT_EQ(counted.CallsOf(Call::kSync) - before, 8);
  EXPECT_EQ(FinishDeliveries(), B_OK) << "nothing waits";
}

TEST_F(PublishTest, AFailedFlushOrNamingGivesUpTheWholeBatchAndLeavesNoneOfItUnderAName) {
  const struct {
    const char* label;
    Fault fault;
  } cases[] = {
      {"a flush fails", Fault(Call::kSync, EIO)},
      {"the second name cannot be given, after the first was", Fault(Call::kLink, EIO).On("two")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ScopedSyncDelivery sync;
    RecordingWatcher watcher;
    FaultyFileSystem faults;
    ASSERT_EQ(MakeFile("one", "text", 'a')->Publish("one"), B_OK);
    ASSERT_EQ(MakeFile("two", "text")->Publish("two"), B_OK);
    // Staged only after both Publish calls have succeeded, so the fault can strike nowhere but in
    // FinishDeliveries.
    faults.Fail(c.fault);
    EXPECT_EQ(FinishDeliveries(), StatusFromErrno(EIO));
    EXPECT_FALSE(PathExists(Here("one")));
    EXPECT_FALSE(PathExists(Here("two")));
    EXPECT_TRUE(SidecarFolders().empty());
    ASSERT_EQ(watcher.given.size(), 2u);
    EXPECT_EQ(watcher.given[0].second, StatusFromErrno(EIO));
    EXPECT_EQ(watcher.given[1].second, StatusFromErrno(EIO));
    // Not even "one" may be reported as named in the second case: a name counts only once the
    // whole batch has succeeded.
    EXPECT_TRUE(watcher.named.empty());
    BDirectory folder(Here("").c_str());
    EXPECT_FALSE(BEntry(&folder, "one", false).Exists()) << "the names are free again";
  }
}

TEST_F(PublishTest, ANameTakenByAnotherWhileTheFileWaitsIsPassedOverAsItsChooserSays) {
  const ScopedSyncDelivery sync;
  RecordingWatcher watcher;
  int asked = 0;
  // Called when the wanted name turns out to be taken; it puts another in name and returns true to
  // go on with that. The file can still take attributes here. The 6 bytes are "moved" and its
  // terminating null.
  const BFile::NameTaken chooser = [&asked](BFile& file, BString* name) {
    ++asked;
    *name = "msg-next";
    return file.WriteAttr("note", B_STRING_TYPE, 0, "moved", 6) == 6;
  };
  ASSERT_EQ(MakeFile("msg", "text", 'a')->Publish("msg", chooser), B_OK);
  // Written straight to disk, where nothing shows that "msg" is set aside, so the clash comes to
  // light only when the batch is named.
  WriteFile("boot/home/mail/in/msg", "another program's");
  ASSERT_EQ(FinishDeliveries(), B_OK);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadFile(Here("msg")), "another program's");
  EXPECT_EQ(ReadFile(Here("msg-next")), "text");
  // The sidecar must move along to the new name, or the other program's "msg" would find
  // attributes in its place.
  EXPECT_EQ(SidecarFolders(), std::vector<std::string>{"msg-next"});
  ASSERT_EQ(watcher.named.size(), 1u);
  EXPECT_EQ(watcher.named[0].second, Here("msg-next"));
}

}  // namespace
