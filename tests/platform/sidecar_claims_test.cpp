// SPDX-License-Identifier: MIT
// Files being made at once, and files made after a program stopped: files
// aiming at one name never take each other's attributes; what a deleted
// file left in a name's sidecar place is cleared before a new file's value
// goes there, and a new file fails rather than inherit what cannot be
// cleared; what a stopped program left is cleared by the next one, what a
// running one holds is not, nor what a renamed file left.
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

class SidecarClaimsTest : public UnnamedFileTest {};

TEST_F(SidecarClaimsTest, FilesMadeAtOnceForOneNameKeepTheirOwnAttributes) {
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

TEST_F(SidecarClaimsTest, StaleSidecarInTheNamesPlaceIsClearedBeforeAValueGoesThere) {
  LeaveStaleSidecar("msg", Inbox());
  std::unique_ptr<BFile> file = MakeFile("msg", "the text", 'a');
  EXPECT_FALSE(PathExists(Here(SidecarFolderOf("msg")))) << "cleared by the first value";
  ASSERT_EQ(file->Publish("msg"), B_OK);
  EXPECT_EQ(AttributesOf(Here("msg")), Expected('a'));
}

TEST_F(SidecarClaimsTest, StaleSidecarThatCannotBeClearedMakesTheNameOneToPassOver) {
  LeaveStaleSidecar("msg", Inbox());
  const std::string mark = Here(SidecarFolderOf("msg") + "/%owner");
  const std::string markBefore = ReadFile(mark);
  FaultyFileSystem faults;
  faults.Fail(Fault(Call::kRemove, EPERM).Always().In(Where::kSidecar).On("MAIL:cc"));
  BDirectory folder(Inbox().c_str());
  BEntry entry(&folder, "msg");
  BFile file(&entry, kUnnamed);
  ASSERT_EQ(file.InitCheck(), B_OK);
  const std::string value = Big('a');
  EXPECT_EQ(file.WriteAttr("MAIL:to", B_STRING_TYPE, 0, value.data(), value.size()),
            static_cast<ssize_t>(value.size()));
  // The name is refused as a taken one is; the old value stays where it
  // was, under its old mark or none, but never under the new file's.
  EXPECT_EQ(file.Publish("msg"), B_FILE_EXISTS);
  EXPECT_TRUE(PathExists(Here(SidecarPathOf("msg", "MAIL:cc"))));
  EXPECT_TRUE(!PathExists(mark) || ReadFile(mark) == markBefore);
  EXPECT_FALSE(PathExists(Here(SidecarPathOf("msg", "MAIL:to"))));
  ASSERT_EQ(file.Publish("next"), B_OK);
  const std::map<std::string, std::string> attributes = AttributesOf(Here("next"));
  EXPECT_TRUE(attributes.count("MAIL:to") == 1 && attributes.at("MAIL:to") == value);
  EXPECT_EQ(attributes.count("MAIL:cc"), 0u);
}

TEST_F(SidecarClaimsTest, ValueForAFileWhoseSidecarPlaceIsHeldFailsRatherThanWaitForEver) {
  const std::string plain = WriteFile("boot/home/mail/in/plain", "plain");
  // A file being made holds the sidecar place of the name, taken by a
  // plain file, until it moves on: here, in this very process.
  std::unique_ptr<BFile> held = MakeFile("plain", "text", 'a');
  ASSERT_EQ(held->Publish("plain"), B_FILE_EXISTS);
  {
    BEntry entry(plain.c_str());
    BNode node(&entry);
    const std::string value = Big('p');
    EXPECT_EQ(node.WriteAttr("MAIL:to", B_STRING_TYPE, 0, value.data(), value.size()),
              B_WOULD_BLOCK);
  }
  ASSERT_EQ(held->Publish("moved"), B_OK);
  BEntry entry(plain.c_str());
  BNode node(&entry);
  const std::string value = Big('p');
  EXPECT_EQ(node.WriteAttr("MAIL:to", B_STRING_TYPE, 0, value.data(), value.size()),
            static_cast<ssize_t>(value.size()))
      << "free once the file being made has moved on";
  EXPECT_TRUE(AttributesOf(plain)["MAIL:to"] == Big('p'));
  EXPECT_TRUE(AttributesOf(Here("moved"))["MAIL:to"] == Big('a'));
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
  if (hidden) faults.Fail(Fault(Call::kOpen, EOPNOTSUPP).Always().WithFlags(O_TMPFILE));
  BDirectory folder(inbox.c_str());
  BEntry entry(&folder, name);
  BFile* file = new BFile(&entry, kUnnamed);  // never released: the process stops
  const std::string value = Big('z');
  file->WriteAttr("MAIL:to", B_STRING_TYPE, 0, value.data(), value.size());
}

TEST_F(SidecarClaimsTest, WhatAStoppedRunLeftIsClearedByTheNextAndWhatALiveOneHoldsIsNot) {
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
  for (int wait = 0;
       wait < 500 &&
       FolderEntries(Inbox() + "/" + kSidecarFolderName, HiddenEntries::kListed).size() < 3;
       ++wait)
    ::usleep(10000);
  ASSERT_EQ(FolderEntries(Inbox(), HiddenEntries::kListed).size(), 3u)
      << "the sidecar root and two hidden files";
  ASSERT_EQ(FolderEntries(Inbox() + "/" + kSidecarFolderName, HiddenEntries::kListed).size(), 3u);

  // The next run: what the stopped one left goes, the live one's stays.
  ProgramResult run = RunProgram({HOST_PROGRAM, "--boot", Boot(), message});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> inbox = FolderEntries(Inbox(), HiddenEntries::kListed);
  EXPECT_EQ(inbox.size(), 3u) << "the message, the sidecar root, the live hidden file";
  EXPECT_TRUE(PathExists(Inbox() + "/Ann _0"));
  EXPECT_EQ(FolderEntries(Inbox() + "/" + kSidecarFolderName, HiddenEntries::kListed).size(), 1u)
      << "the live one's folder";

  ::close(liveRelease);
  ::waitpid(live, nullptr, 0);
  run = RunProgram({HOST_PROGRAM, "--boot", Boot(), message});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FolderEntries(Inbox(), HiddenEntries::kListed),
            (std::vector<std::string>{kSidecarFolderName, "Ann _0", "Ann _1"}));
  EXPECT_TRUE(FolderEntries(Inbox() + "/" + kSidecarFolderName, HiddenEntries::kListed).empty());
}

TEST_F(SidecarClaimsTest, SweepClearsOnlyWhatFilesThatNeverGotANameLeft) {
  // A file that put its values in the place of a name and stopped before
  // it could take the name, which a plain file holds.
  WriteFile("boot/home/mail/in/plain", "plain");
  int release = -1;
  const pid_t stopped = RunInChild(
      [&] {
        BDirectory folder(Inbox().c_str());
        BEntry entry(&folder, "plain");
        BFile* file = new BFile(&entry, kUnnamed);  // never released
        const std::string value = Big('z');
        file->WriteAttr("MAIL:to", B_STRING_TYPE, 0, value.data(), value.size());
        (void)file->Publish("plain");
      },
      false, &release);
  ASSERT_GT(stopped, 0);
  ::waitpid(stopped, nullptr, 0);
  ::close(release);
  ASSERT_TRUE(PathExists(Here(SidecarFolderOf("plain"))));
  // A message renamed by its user: its sidecar stays under the old name,
  // where renaming it back finds it again.
  const std::string kept = WriteFile("boot/home/mail/in/kept", "kept");
  {
    BEntry entry(kept.c_str());
    BNode node(&entry);
    const std::string value = Big('k');
    ASSERT_EQ(node.WriteAttr("MAIL:to", B_STRING_TYPE, 0, value.data(), value.size()),
              static_cast<ssize_t>(value.size()));
  }
  ASSERT_EQ(::rename(kept.c_str(), Here("renamed").c_str()), 0);

  MakeFile("new", "text")->Publish("new");  // the first file made here sweeps
  EXPECT_EQ(SidecarFolders(), std::vector<std::string>{"kept"});
  EXPECT_TRUE(AttributesOf(Here("plain")).empty());
  ASSERT_EQ(::rename(Here("renamed").c_str(), kept.c_str()), 0);
  EXPECT_TRUE(AttributesOf(kept)["MAIL:to"] == Big('k'));
}

}  // namespace
