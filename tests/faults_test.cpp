// Faults of the file system under the inbox: a full disk while the text or
// the attributes are written, an inbox folder that is missing, read-only or
// unable to hold extended attributes, and symbolic links planted where
// messages and their attributes go. No fault may leave a truncated message,
// write through a link, or change a source file.
#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include "BootVolume.h"
#include "Entry.h"
#include "FaultSeam.h"
#include "Message.h"
#include "Node.h"
#include "TestSupport.h"

namespace {

// A file system of `type` mounted on the existing folder `path` for the
// scope. Mounting needs root; Mounted() tells whether it worked.
class ScopedMount {
 public:
  ScopedMount(const std::string& path, const char* type, const std::string& options) : path_(path) {
    mounted_ = ::mount(type, path.c_str(), type, 0, options.c_str()) == 0;
  }
  ~ScopedMount() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  bool MakeReadOnly() const {
    return mounted_ &&
           ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

// A message from `sender` to `to`, with more header lines and its text.
std::string MessageFrom(const std::string& sender, const std::string& to = "Friend <friend>",
                        const std::string& headers = "", const std::string& text = "See you.\r\n") {
  return "From: " + sender + " <" + sender + "@home>\r\nTo: " + to + "\r\n" + headers +
         "Subject: Lunch\r\n\r\n" + text;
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

std::string TypeName(type_code type) {
  std::string name;
  for (int shift = 24; shift >= 0; shift -= 8) name += static_cast<char>((type >> shift) & 0xFF);
  return name;
}

// Every attribute of the file as read through the layer: name to type
// code and bytes, laid out as RawExtendedAttributes lays them out.
std::map<std::string, std::string> LayerAttributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  const BEntry entry(path.c_str());
  const BNode node(&entry);
  std::vector<std::string> names;
  EXPECT_EQ(node.GetAttrNames(&names), B_OK) << path;
  for (const std::string& name : names) {
    type_code type = 0;
    std::string value;
    EXPECT_EQ(node.ReadAttrValue(name.c_str(), &type, &value), B_OK) << path << " " << name;
    attributes[name] = TypeName(type) + value;
  }
  return attributes;
}

std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof(target));
  return length < 0 ? "" : std::string(target, static_cast<size_t>(length));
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
  void ExpectNothingLeftOf(const std::string& sender) {
    const std::string name = InboxNameOf(sender);
    EXPECT_FALSE(PathExists(Inbox() + "/" + name)) << name;
    EXPECT_FALSE(PathExists(Inbox() + "/.attributes/" + name)) << name;
  }

 private:
  std::map<std::string, FileSnapshot> sources_;
};

TEST_F(FaultsTest, FullDiskWhileTheTextIsWrittenLeavesNoTruncatedMessage) {
  std::string lines;
  while (lines.size() < (1u << 20)) lines += "A line of a long report that will not fit.\r\n";
  // A To list too long for any extended attribute: it goes to the sidecar,
  // which must go with the file.
  const std::string big = Source("big.txt", MessageFrom("Big", std::string(70000, 'r'), "", lines));
  const std::string small = Source("small.txt", MessageFrom("Small"));
  // Room for the attributes of the long message, not for its text.
  const ScopedMount disk(Inbox(), "tmpfs", "size=256k,mode=0755");
  if (!disk.Mounted()) InjectFault(FaultSite::kFileWrite, ENOSPC, 1);

  const std::string trace = ConvertFiles({big, small});
  const std::string bigPart = PartOf(trace, "Big");
  EXPECT_NE(bigPart.find("MAIL:status: written\n"), std::string::npos);
  EXPECT_TRUE(EndsWith(bigPart, "MAIL:status: written\nCould not write file\n")) << Tail(bigPart);
  ExpectNothingLeftOf("Big");
  const std::string smallPart = PartOf(trace, "Small");
  EXPECT_EQ(smallPart.find("Could not"), std::string::npos) << smallPart;
  EXPECT_EQ(InboxNames(), std::vector<std::string>{InboxNameOf("Small")});
  const std::string stored = Inbox() + "/" + InboxNameOf("Small");
  EXPECT_EQ(ReadFile(stored), MessageFrom("Small"));
  EXPECT_EQ(LayerAttributes(stored).count("MAIL:status"), 1u);
}

TEST_F(FaultsTest, FullDiskWhileAttributesAreWrittenLeavesNoTruncatedMessage) {
  // The inbox's file system has room for the folder, one file and the
  // small attributes of one message: the long To list fits neither as an
  // extended attribute nor in the sidecar, which needs a folder.
  const std::string big = Source("big.txt", MessageFrom("Big", std::string(6000, 'r')));
  const std::string small = Source("small.txt", MessageFrom("Small"));
  const ScopedMount disk(Inbox(), "tmpfs", "size=1m,nr_inodes=3,mode=0755");
  std::string failedRow = "MAIL:to: failed\n";
  if (!disk.Mounted() || !HoldsUserAttribute(Inbox(), 16)) {
    InjectFault(FaultSite::kAttributeWrite, ENOSPC, 1);
    InjectFault(FaultSite::kSidecarWrite, ENOSPC, 1);
    failedRow = "MAIL:name: failed\n";
  }

  const std::string trace = ConvertFiles({big, small});
  const std::string bigPart = PartOf(trace, "Big");
  EXPECT_NE(bigPart.find(failedRow), std::string::npos) << bigPart;
  // The rows after the failed one are still attempted.
  EXPECT_NE(bigPart.find("MAIL:status: written\n"), std::string::npos) << bigPart;
  EXPECT_TRUE(EndsWith(bigPart, "MAIL:status: written\nCould not write file\n")) << bigPart;
  ExpectNothingLeftOf("Big");
  const std::string smallPart = PartOf(trace, "Small");
  EXPECT_EQ(smallPart.find("failed"), std::string::npos) << smallPart;
  EXPECT_EQ(smallPart.find("Could not"), std::string::npos) << smallPart;
  EXPECT_EQ(InboxNames(), std::vector<std::string>{InboxNameOf("Small")});
  const std::string stored = Inbox() + "/" + InboxNameOf("Small");
  EXPECT_EQ(ReadFile(stored), MessageFrom("Small"));
  EXPECT_EQ(LayerAttributes(stored).at("MAIL:to"),
            StoredValue("CSTR", std::string("Friend <friend>\0", 16)));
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
  const std::string message = MessageFrom(
      "Ann", "Friend <friend>",
      "Cc: Carl <carl>\r\nPriority: 3\r\nMessage-Id: <1.2@home>\r\nMime-Version: 1.0\r\n");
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
  if (!disk.Mounted() || HoldsUserAttribute(Inbox(), 1))
    InjectFault(FaultSite::kAttributeWrite, ENOTSUP, -1);
  const std::string trace = ConvertFiles({source});
  EXPECT_EQ(trace.find("failed"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Could not"), std::string::npos) << trace;

  const std::string stored = Inbox() + "/" + name;
  EXPECT_EQ(ReadFile(stored), message);
  EXPECT_TRUE(RawExtendedAttributes(stored).empty());
  EXPECT_EQ(LayerAttributes(stored), expected);
  for (const auto& [attribute, bytes] : expected)
    EXPECT_EQ(ReadFile(Inbox() + "/.attributes/" + name + "/" + attribute), bytes) << attribute;
}

// The entries of a folder, hidden ones included.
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

TEST_F(FaultsTest, LinkPlantedUnderTheMessagesNameIsPassedOverNotWrittenThrough) {
  const std::string outside = Source("outside.txt", "Bytes that belong to someone else.\n");
  const std::string nowhere = PathOf("never-made");
  const std::string annLink = Inbox() + "/" + InboxNameOf("Ann");
  const std::string bobLink = Inbox() + "/" + InboxNameOf("Bob");
  ASSERT_EQ(::symlink(outside.c_str(), annLink.c_str()), 0);
  ASSERT_EQ(::symlink(nowhere.c_str(), bobLink.c_str()), 0);
  const std::string ann = Source("a.txt", MessageFrom("Ann"));
  const std::string bob = Source("b.txt", MessageFrom("Bob"));

  const std::string trace = ConvertFiles({ann, bob});
  EXPECT_EQ(trace.find("failed"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Could not"), std::string::npos) << trace;
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"Ann _0", "Ann _1", "Bob _0", "Bob _1"}));
  EXPECT_EQ(LinkTarget(annLink), outside);
  EXPECT_EQ(LinkTarget(bobLink), nowhere);
  EXPECT_TRUE(RawExtendedAttributes(outside).empty());
  EXPECT_EQ(EntriesOf(Folder()),
            (std::vector<std::string>{"a.txt", "b.txt", "boot", "outside.txt"}));
  EXPECT_EQ(ReadFile(Inbox() + "/Ann _1"), MessageFrom("Ann"));
  EXPECT_EQ(ReadFile(Inbox() + "/Bob _1"), MessageFrom("Bob"));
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
    const char* link;  // in the inbox
    std::string target;
    bool bigStored;  // whether the long message can still be stored
  } cases[] = {
      {".attributes", elsewhere, false},
      {".attributes", PathOf("nowhere"), false},
      {".attributes/Big _0", elsewhere, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + " -> " + c.target);
    const std::string boot = PathOf("boot" + std::to_string(++number));
    const std::string inbox = boot + "/home/mail/in";
    for (const std::string& folder : {boot, boot + "/home", boot + "/home/mail", inbox})
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    if (std::strchr(c.link, '/') != nullptr) {
      ASSERT_EQ(::mkdir((inbox + "/.attributes").c_str(), 0755), 0);
    }
    const std::string link = inbox + "/" + c.link;
    ASSERT_EQ(::symlink(c.target.c_str(), link.c_str()), 0);
    ASSERT_EQ(SetBootVolume(boot.c_str()), B_OK);

    const std::string trace = ConvertFiles({big, small});
    EXPECT_TRUE(EntriesOf(elsewhere).empty());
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

}  // namespace
