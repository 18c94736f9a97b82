// SPDX-License-Identifier: MIT
// Faults of the file system under the inbox: a full disk while the text or
// the attributes are written, an inbox folder that is missing, read-only or
// unable to hold extended attributes, and symbolic links planted where
// the attributes of messages go. No fault may leave a truncated message,
// write through a link, or change a source file.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "platform/linux/SidecarLayout.h"
#include "tests/support/AttributeReading.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/Folders.h"
#include "tests/support/MessageText.h"
#include "tests/support/TestSupport.h"

namespace {

// A message from `sender` to `to`, with more header lines before its
// Subject, and its text.
std::string MessageFrom(const std::string& sender, const std::string& to = "Friend <friend>",
                        const std::vector<HeaderLine>& more = {},
                        const std::string& text = "See you.\r\n") {
  std::vector<HeaderLine> headers = {{"From", sender + " <" + sender + "@home>"}, {"To", to}};
  headers.insert(headers.end(), more.begin(), more.end());
  headers.push_back({"Subject", "Lunch"});
  return MessageText(headers, text);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The end of a long trace, for messages.
std::string Tail(const std::string& text) {
  return text.substr(text.size() > 300 ? text.size() - 300 : 0);
}

// The file a message from `sender` without a date is stored in.
std::string InboxNameOf(const std::string& sender) { return sender + " _0"; }

bool HoldsUserAttribute(const std::string& path, size_t bytes) {
  const std::string value(bytes, 'v');
  if (::setxattr(path.c_str(), "user.probe", value.data(), value.size(), 0) != 0) return false;
  ::removexattr(path.c_str(), "user.probe");
  return true;
}

std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof(target));
  return length < 0 ? "" : std::string(target, static_cast<size_t>(length));
}

// What a conversion printed from its time value to the end of the run.
std::string AttributeLines(const std::string& trace) {
  const size_t when = trace.rfind("\nwhen = ");
  if (when == std::string::npos) return "no time value in: " + Tail(trace);
  const size_t start = trace.find('\n', when + 1) + 1;
  const std::string finished = "Finished\n";
  if (!EndsWith(trace, finished)) return "no end in: " + Tail(trace);
  return trace.substr(start, trace.size() - start - finished.size());
}

// A text of about `bytes` bytes in CR LF lines.
std::string LongText(size_t bytes) {
  std::string lines;
  while (lines.size() < bytes) lines += "A line of a long report that will not fit.\r\n";
  return lines;
}

class FaultsTest : public TempFolderTest {
 protected:
  void TearDown() override {
    for (const auto& [path, snapshot] : sources_)
      EXPECT_TRUE(SnapshotOf(path) == snapshot) << path << " changed";
    TempFolderTest::TearDown();
  }

  // A source file, checked at the end to be unchanged.
  std::string Source(const std::string& name, const std::string& bytes) {
    const std::string path = WriteFile(name, bytes);
    sources_[path] = SnapshotOf(path);
    return path;
  }

  // The trace of the message from `sender`: from its text to the next.
  static std::string PartOf(const std::string& trace, const std::string& sender) {
    const size_t start = trace.find("[From: " + sender + " <");
    if (start == std::string::npos) return "";
    const size_t end = trace.find("\n[From: ", start + 1);
    return trace.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
  }

  // Checks that `sender`'s message left nothing in the inbox: no file and
  // no attributes kept beside one.
  static void ExpectNothingLeftOf(const std::string& inbox, const std::string& sender) {
    const std::string name = InboxNameOf(sender);
    EXPECT_FALSE(PathExists(inbox + "/" + name)) << name;
    EXPECT_FALSE(PathExists(inbox + "/" + SidecarFolderOf(name))) << name;
  }

 private:
  std::map<std::string, FileSnapshot> sources_;
};

// Where a disk runs full.
enum class Disk {
  kTmpfsInbox,       // a small tmpfs mounted on the inbox folder
  kTmpfsBootVolume,  // a small tmpfs that holds the whole boot volume
  kRefusedWrite,     // the text's write refused as a full disk refuses it
};

// The full disk of `disk` for the scope, on a new boot volume in `folder`
// made the current one. False when it cannot be staged here.
bool StageFullDisk(Disk disk, const std::string& folder, std::unique_ptr<ScopedMount>* mount,
                   FaultyFileSystem* faults, std::string* inbox) {
  switch (disk) {
    case Disk::kTmpfsInbox:
      EXPECT_TRUE(UseNewBootVolume(folder));
      *inbox = InboxOf(folder);
      *mount = std::make_unique<ScopedMount>(*inbox, "tmpfs", "size=256k,mode=0755");
      return (*mount)->Mounted();
    case Disk::kTmpfsBootVolume:
      ::mkdir(folder.c_str(), 0755);
      *mount = std::make_unique<ScopedTmpfs>(folder, 256 * 1024);
      if (!(*mount)->Mounted()) return false;
      EXPECT_TRUE(UseNewBootVolume((*mount)->Path() + "/boot"));
      *inbox = InboxOf((*mount)->Path() + "/boot");
      return true;
    case Disk::kRefusedWrite:
      EXPECT_TRUE(UseNewBootVolume(folder));
      *inbox = InboxOf(folder);
      faults->Fail(Fault(Call::kWrite, ENOSPC).In(Where::kOutsideSidecar));
      return true;
  }
  return false;
}

TEST_F(FaultsTest, FullDiskWhileTheTextIsWrittenLeavesNoTruncatedMessage) {
  const struct {
    const char* label;
    Disk disk;
    size_t toBytes;  // long enough for the sidecar, which must go with the file
    size_t textBytes;
  } cases[] = {
      // Room for the attributes of the long message, not for its text; a
      // To list too long for any extended attribute.
      {"tmpfs inbox", Disk::kTmpfsInbox, 70000, 1 << 20},
      {"tmpfs boot volume", Disk::kTmpfsBootVolume, 70000, 1 << 20},
      // A To list too long for an ext4 extended attribute.
      {"refused write", Disk::kRefusedWrite, 6000, 1000},
  };
  bool notStaged = false;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string label = "case" + std::to_string(number++);
    const std::string big =
        Source(label + "-big.txt",
               MessageFrom("Big", std::string(c.toBytes, 'r'), {}, LongText(c.textBytes)));
    const std::string small = Source(label + "-small.txt", MessageFrom("Small"));
    std::unique_ptr<ScopedMount> mount;
    FaultyFileSystem faults;
    std::string inbox;
    if (!StageFullDisk(c.disk, PathOf(label), &mount, &faults, &inbox)) {
      notStaged = true;
      continue;
    }

    const std::string trace = ConvertFiles({big, small});
    const std::string bigPart = PartOf(trace, "Big");
    EXPECT_TRUE(EndsWith(bigPart, "MAIL:status: written\nCould not write file\n")) << Tail(bigPart);
    ExpectNothingLeftOf(inbox, "Big");
    const std::string smallPart = PartOf(trace, "Small");
    EXPECT_EQ(smallPart.find("Could not"), std::string::npos) << smallPart;
    EXPECT_EQ(FolderEntries(inbox), std::vector<std::string>{InboxNameOf("Small")});
    const std::string stored = inbox + "/" + InboxNameOf("Small");
    EXPECT_EQ(ReadFile(stored), MessageFrom("Small"));
    EXPECT_EQ(LayerAttributes(stored).count("MAIL:status"), 1u);
  }
  if (notStaged)
    GTEST_SKIP() << "mounting a tmpfs needs root: the cases on a real disk were not run";
}

// How an attribute comes to be refused.
enum class Refusal {
  kAttributeFull,       // no room as an extended attribute, once
  kBothFull,            // no room as an extended attribute nor in the sidecar, once
  kDeviceFails,         // the device fails writing the extended attribute, once
  kTmpfsWithoutInodes,  // a tmpfs inbox with no inode left for the sidecar
  kTmpfsWithoutBlocks,  // a tmpfs boot volume with every block taken
};

TEST_F(FaultsTest, AttributeStoredNowhereFailsAndTheMessageIsRemoved) {
  const struct {
    const char* label;
    Refusal refusal;
    size_t toBytes;      // 0 for the usual To
    const char* failed;  // the row that fails, or null when all are stored
  } cases[] = {
      {"the sidecar takes what the attributes cannot hold", Refusal::kAttributeFull, 0, nullptr},
      {"no room in either place", Refusal::kBothFull, 0, "MAIL:name"},
      {"the device fails", Refusal::kDeviceFails, 0, "MAIL:name"},
      // The long To list fits neither as an extended attribute nor in the
      // sidecar, which needs a folder.
      {"tmpfs without inodes", Refusal::kTmpfsWithoutInodes, 6000, "MAIL:to"},
      // Too large for an extended attribute on any Linux file system.
      {"tmpfs without blocks", Refusal::kTmpfsWithoutBlocks, 70000, "MAIL:to"},
  };
  bool notStaged = false;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string label = "case" + std::to_string(number++);
    const std::string to = c.toBytes == 0 ? "Friend <friend>" : std::string(c.toBytes, 'r');
    const std::string big = Source(label + "-big.txt", MessageFrom("Big", to));
    const std::string small = Source(label + "-small.txt", MessageFrom("Small"));
    std::unique_ptr<ScopedMount> mount;
    FaultyFileSystem faults;
    std::string inbox;
    std::string filler;
    switch (c.refusal) {
      case Refusal::kAttributeFull:
      case Refusal::kBothFull:
      case Refusal::kDeviceFails:
        EXPECT_TRUE(UseNewBootVolume(PathOf(label)));
        inbox = InboxOf(PathOf(label));
        faults.Fail(Fault(Call::kSetAttribute, c.refusal == Refusal::kDeviceFails ? EIO : ENOSPC));
        if (c.refusal == Refusal::kBothFull)
          faults.Fail(Fault(Call::kWrite, ENOSPC).In(Where::kSidecar));
        break;
      case Refusal::kTmpfsWithoutInodes:
        EXPECT_TRUE(UseNewBootVolume(PathOf(label)));
        inbox = InboxOf(PathOf(label));
        mount = std::make_unique<ScopedMount>(inbox, "tmpfs", "size=1m,nr_inodes=3,mode=0755");
        break;
      case Refusal::kTmpfsWithoutBlocks: {
        ::mkdir(PathOf(label).c_str(), 0755);
        mount = std::make_unique<ScopedTmpfs>(PathOf(label), 256 * 1024);
        if (!mount->Mounted()) break;
        EXPECT_TRUE(UseNewBootVolume(mount->Path() + "/boot"));
        inbox = InboxOf(mount->Path() + "/boot");
        filler = mount->Path() + "/filler";
        std::ofstream out(filler, std::ios::binary);
        const std::string block(64 * 1024, 'f');
        for (int i = 0; i < 8 && out; ++i) out << block;
        break;
      }
    }
    if (mount && (!mount->Mounted() || !HoldsUserAttribute(inbox, 16))) {
      notStaged = true;
      continue;
    }

    const std::string row = c.failed == nullptr ? "" : c.failed;
    auto line = [&row](const std::string& name) {
      return name + (name == row ? ": failed\n" : ": written\n");
    };
    EXPECT_EQ(AttributeLines(ConvertFiles({big})),
              line("MAIL:name") + line("MAIL:subject") + line("MAIL:to") + line("MAIL:from") +
                  line("MAIL:reply") + line("MAIL:status") +
                  (c.failed == nullptr ? "" : "Could not write file\n"));
    if (c.failed == nullptr) {
      EXPECT_EQ(FolderEntries(inbox), std::vector<std::string>{InboxNameOf("Big")});
      EXPECT_TRUE(PathExists(inbox + "/" + SidecarFolderOf(InboxNameOf("Big"))));
      EXPECT_EQ(LayerAttributes(inbox + "/" + InboxNameOf("Big")).at("MAIL:name"),
                StoredValue("CSTR", std::string("Big \0", 5)));
    } else {
      ExpectNothingLeftOf(inbox, "Big");
    }

    // With room again, the next message is stored whole.
    if (!filler.empty()) ::unlink(filler.c_str());
    const std::string trace = ConvertFiles({small});
    EXPECT_EQ(trace.find("failed"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("Could not"), std::string::npos) << trace;
    const std::string stored = inbox + "/" + InboxNameOf("Small");
    EXPECT_EQ(ReadFile(stored), MessageFrom("Small"));
    EXPECT_EQ(LayerAttributes(stored).at("MAIL:to"),
              StoredValue("CSTR", std::string("Friend <friend>\0", 16)));
  }
  if (notStaged)
    GTEST_SKIP() << "mounting a tmpfs needs root: the cases on a real disk were not run";
}

// Each message was read, none was stored and none reported a write, and
// the walk went on to the end.
void ExpectNoMessageWritten(const std::string& trace) {
  EXPECT_NE(trace.find("[From: Ann <"), std::string::npos) << trace;
  EXPECT_NE(trace.find("[From: Bob <"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("MAIL:"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Could not"), std::string::npos) << trace;
  EXPECT_TRUE(EndsWith(trace, "when = 0\nFinished\n")) << trace;
}

TEST_F(FaultsTest, MissingInboxFolderTakesNoMessageAndMakesNoFolder) {
  ASSERT_EQ(::rmdir(Inbox().c_str()), 0);
  const std::string trace =
      ConvertFiles({Source("a.txt", MessageFrom("Ann")), Source("b.txt", MessageFrom("Bob"))});
  ExpectNoMessageWritten(trace);
  EXPECT_FALSE(PathExists(Inbox()));
}

TEST_F(FaultsTest, ReadOnlyInboxFolderTakesNoMessage) {
  const ScopedMount disk(Inbox(), "tmpfs", "size=1m,mode=0755");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a file system needs root";
  const std::string earlier = Inbox() + "/" + InboxNameOf("Ann");
  { std::ofstream(earlier, std::ios::binary) << "An earlier message.\r\n"; }
  const FileSnapshot before = SnapshotOf(earlier);
  ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);

  const std::string trace =
      ConvertFiles({Source("a.txt", MessageFrom("Ann")), Source("b.txt", MessageFrom("Bob"))});
  ExpectNoMessageWritten(trace);
  EXPECT_EQ(InboxNames(), std::vector<std::string>{InboxNameOf("Ann")});
  EXPECT_TRUE(SnapshotOf(earlier) == before);
}

TEST_F(FaultsTest, InboxWithoutExtendedAttributesKeepsThemAllInTheSidecar) {
  const std::string message = MessageFrom("Ann", "Friend <friend>",
                                          {{"Cc", "Carl <carl>"},
                                           {"Priority", "3"},
                                           {"Message-Id", "<1.2@home>"},
                                           {"Mime-Version", "1.0"}});
  const std::string source = Source("a.txt", message);
  const std::string name = InboxNameOf("Ann");
  // The same message stored where extended attributes are held, to
  // compare with.
  ConvertFiles({source});
  const std::string reference = PathOf("reference");
  ASSERT_EQ(::rename((Inbox() + "/" + name).c_str(), reference.c_str()), 0);
  const std::map<std::string, std::string> expected = RawExtendedAttributes(reference);
  ASSERT_EQ(expected.size(), 15u);
  EXPECT_EQ(expected.at("MAIL:cc"), StoredValue("CSTR", std::string("Carl <carl>\0", 12)));
  EXPECT_EQ(expected.at("MAIL:when"), StoredValue("TIME", Int32Bytes(0)));
  EXPECT_EQ(expected.at("BEOS:TYPE"), StoredValue("MIMS", std::string("text/x-email\0", 13)));

  const ScopedMount disk(Inbox(), "ramfs", "mode=0755");
  FaultyFileSystem faults;
  if (!disk.Mounted() || HoldsUserAttribute(Inbox(), 1))
    faults.Fail(Fault(Call::kSetAttribute, EOPNOTSUPP).Always());
  const std::string trace = ConvertFiles({source});
  EXPECT_EQ(trace.find("failed"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Could not"), std::string::npos) << trace;

  const std::string stored = Inbox() + "/" + name;
  EXPECT_EQ(ReadFile(stored), message);
  EXPECT_TRUE(RawExtendedAttributes(stored).empty());
  EXPECT_EQ(LayerAttributes(stored), expected);
  for (const auto& [attribute, bytes] : expected)
    EXPECT_EQ(ReadFile(Inbox() + "/" + SidecarPathOf(name, attribute)), bytes) << attribute;
}

// A To list the inbox's file system cannot hold as an extended attribute,
// so that it must go to the sidecar.
std::string ToListNeedingSidecar(const std::string& inbox) {
  return std::string(HoldsUserAttribute(inbox, 6100) ? 70000 : 6000, 'r');
}

TEST_F(FaultsTest, LinkInPlaceOfTheSidecarIsNeverWrittenThrough) {
  const std::string to = ToListNeedingSidecar(Inbox());
  const std::string big = Source("big.txt", MessageFrom("Big", to));
  const std::string small = Source("small.txt", MessageFrom("Small"));
  const std::string elsewhere = PathOf("elsewhere");
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
  const struct Case {
    std::string link;  // in the inbox
    std::string target;
    bool bigStored;  // whether the long message can still be stored
  } cases[] = {
      {kSidecarFolderName, elsewhere, false},
      {kSidecarFolderName, PathOf("nowhere"), false},
      {SidecarFolderOf(InboxNameOf("Big")), elsewhere, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link + " -> " + c.target);
    const std::string boot = PathOf("boot" + std::to_string(++number));
    ASSERT_TRUE(UseNewBootVolume(boot));
    const std::string inbox = InboxOf(boot);
    if (c.link != kSidecarFolderName) {
      ASSERT_EQ(::mkdir((inbox + "/" + kSidecarFolderName).c_str(), 0755), 0);
    }
    const std::string link = inbox + "/" + c.link;
    ASSERT_EQ(::symlink(c.target.c_str(), link.c_str()), 0);

    const std::string trace = ConvertFiles({big, small});
    EXPECT_TRUE(FolderEntries(elsewhere, HiddenEntries::kListed).empty());
    EXPECT_FALSE(PathExists(PathOf("nowhere")));
    const std::string bigPart = PartOf(trace, "Big");
    const std::string bigFile = inbox + "/" + InboxNameOf("Big");
    if (c.bigStored) {
      EXPECT_EQ(bigPart.find("failed"), std::string::npos) << Tail(bigPart);
      ASSERT_TRUE(PathExists(bigFile));
      EXPECT_EQ(LayerAttributes(bigFile).at("MAIL:to"), StoredValue("CSTR", to + '\0'));
    } else {
      EXPECT_EQ(LinkTarget(link), c.target);
      EXPECT_NE(bigPart.find("MAIL:to: failed\n"), std::string::npos);
      EXPECT_TRUE(EndsWith(bigPart, "Could not write file\n"));
      EXPECT_FALSE(PathExists(bigFile));
    }
    const std::string smallFile = inbox + "/" + InboxNameOf("Small");
    EXPECT_EQ(ReadFile(smallFile), MessageFrom("Small"));
    EXPECT_EQ(LayerAttributes(smallFile).count("MAIL:status"), 1u);
  }
}

// Makes a file immutable (chattr +i) or not for the scope: not even root
// may then remove it. Needs root and a file system that keeps the flag;
// Done() tells whether it worked.
class ScopedImmutable {
 public:
  explicit ScopedImmutable(const std::string& path) : path_(path) { done_ = Set(true); }
  ~ScopedImmutable() {
    if (done_) Set(false);
  }
  bool Done() const { return done_; }

 private:
  bool Set(bool immutable) const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::string path_;
  bool done_ = false;
};

TEST_F(FaultsTest, StaleSidecarThatCannotBeEmptiedIsPassedOverAndNeverLentToANewFile) {
  // A To list the sidecar must take, so that the message has a sidecar.
  const std::string to = ToListNeedingSidecar(Inbox());
  const std::string message = Source("long.txt", MessageFrom("Ann", to, {{"Cc", to}}));
  const std::string name = InboxNameOf("Ann");
  const std::string trace = ConvertFiles({message});
  ASSERT_EQ(trace.find("Could not"), std::string::npos) << Tail(trace);
  const std::string stale = Inbox() + "/" + SidecarPathOf(name, "MAIL:cc");
  ASSERT_TRUE(PathExists(stale));
  // Deleted as a user would, leaving the sidecar beside it; a file in the
  // sidecar folder can no longer be removed.
  ASSERT_EQ(::unlink((Inbox() + "/" + name).c_str()), 0);
  const ScopedImmutable pinned(stale);
  if (!pinned.Done())
    GTEST_SKIP() << "making a file immutable needs root and a file system "
                    "that keeps the flag (chattr +i)";

  // The name is passed over, as a taken one is: the message takes the
  // next, with every value.
  const std::string again = ConvertFiles({message});
  EXPECT_EQ(again.find("Could not"), std::string::npos) << Tail(again);
  EXPECT_EQ(again.find("failed"), std::string::npos) << Tail(again);
  EXPECT_EQ(FolderEntries(Inbox()), std::vector<std::string>{"Ann _1"});
  EXPECT_EQ(LayerAttributes(Inbox() + "/Ann _1").at("MAIL:cc"), StoredValue("CSTR", to + '\0'));
  // What is left of the old file is marked for no new one, so no file
  // that gets the name later is lent its attributes.
  const std::string other = Source("other.txt", MessageFrom("Ann"));
  EXPECT_EQ(ConvertFiles({other}).find("Could not"), std::string::npos);
  EXPECT_EQ(LayerAttributes(Inbox() + "/" + name).count("MAIL:cc"), 0u);
}

}  // namespace
