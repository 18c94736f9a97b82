// SPDX-License-Identifier: MIT
// Attributes through BNode: kept as extended attributes "user.<name>" with
// the type code in big-endian order before the bytes, and in the sidecar
// folder beside the file (SidecarLayout.h) when the file system refuses
// them.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Entry.h"
#include "platform/File.h"
#include "platform/Node.h"
#include "platform/NodeInfo.h"
#include "platform/linux/SidecarLayout.h"
#include "tests/support/AttributeReading.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

// Writes attributes through BNode, BFile or BNodeInfo, then looks at them twice: raw, as extended
// attributes or sidecar files, and again through the layer's own readers. The tests pick the place
// by value size or by injected errors: values of a few bytes are expected as extended attributes,
// values of 100000 bytes in the sidecar. Further tests cover moves between the two places, files
// deleted or replaced without the layer's knowledge, symbolic links planted where sidecars belong,
// and writes that must fail. The fixture supplies the sidecar paths, a write helper that opens a
// new node for each call, and a probe of what the file system here can hold.
class AttributesTest : public TempFolderTest {
 protected:
  // The sidecar file of attribute file name `storedName` of file `file`.
  std::string SidecarOf(const std::string& file, const std::string& storedName) const {
    // SidecarFolderOf gives a path relative to the test folder, and PathOf puts that folder in
    // front. The stored name must already be percent-encoded, such as "a%2Fb" for the attribute
    // "a/b".
    return PathOf(SidecarFolderOf(file) + "/" + storedName);
  }
  std::string SidecarFolder(const std::string& file) const { return PathOf(SidecarFolderOf(file)); }
  std::string SidecarRoot() const { return PathOf(kSidecarFolderName); }

  // Opens a node of its own for each write, so nothing one write leaves in a node can help the
  // next. The result is WriteAttr's own: the number of value bytes, without the type code, or a
  // negative number on failure. A failed InitCheck is reported but does not stop the call.
  ssize_t Write(const std::string& path, const char* name, type_code type,
                const std::string& bytes) const {
    BEntry entry(path.c_str());
    BNode node(&entry);
    EXPECT_EQ(node.InitCheck(), B_OK) << path;
    return node.WriteAttr(name, type, 0, bytes.data(), bytes.size());
  }

  // Whether the file system here takes an extended attribute of `size`
  // bytes at all, asked without the layer on a scratch file.
  bool FileSystemHolds(size_t size) const {
    const std::string probe = WriteFile("probe", "");
    const std::string value(size, 'p');
    // Any refusal counts as "does not hold", whatever the error. The scratch file lies in the
    // test's folder because the limit depends on the file system, and it is new because some file
    // systems make all attributes of a file share one room.
    const bool held = ::setxattr(probe.c_str(), "user.probe", value.data(), value.size(), 0) == 0;
    ::unlink(probe.c_str());
    return held;
  }
};

TEST_F(AttributesTest, RoundTripKeepsNameTypeAndBytes) {
  // Ten characters and seventy more make a name of 80. The table below keeps only the pointer from
  // c_str(), so this string has to outlive it.
  const std::string longName = "X-Archive:" + std::string(70, 'n');
  struct Case {
    const char* name;
    type_code type;
    const char* code;  // the type code as stored, most significant byte first
    std::string bytes;
  };
  // Text values carry their terminating NUL in the count: "text/x-email" is 12 characters and 13
  // bytes. The raw bytes need an explicit length because they begin with a NUL, and so does their
  // type code, which strlen would measure as empty. With four bytes of type code in front, 252
  // value bytes are stored as 256 and 253 as 257.
  const Case cases[] = {
      {"MAIL:from", B_STRING_TYPE, "CSTR", std::string("Box Owner <owner.home>", 23)},
      {"MAIL:when", B_TIME_TYPE, "TIME", Int32Bytes(947599500)},
      {"MAIL:content_length", B_INT32_TYPE, "LONG", Int32Bytes(-2)},
      {"MAIL:cc", B_STRING_TYPE, "CSTR", ""},
      {"BEOS:TYPE", B_MIME_STRING_TYPE, "MIMS", std::string("text/x-email", 13)},
      {"raw bytes", 0x00FF7F01, "\x00\xFF\x7F\x01", std::string("\0\xFF\x01\r\n", 5)},
      // Names and values on both sides of the lengths kept without the heap.
      {longName.c_str(), B_STRING_TYPE, "CSTR", "a value under a long name"},
      {"MAIL:to", B_STRING_TYPE, "CSTR", std::string(252, 't')},
      {"MAIL:priority", B_STRING_TYPE, "CSTR", std::string(253, 'p')},
      {"MAIL:reply", B_STRING_TYPE, "CSTR", std::string(1000, 'r')},
  };
  const std::string path = WriteFile("msg", "text");
  {
    // The writing node lives only in this block. The checks below open another one, so their
    // answers cannot come from anything the writer kept in memory.
    BEntry entry(path.c_str());
    BNode node(&entry);
    ASSERT_EQ(node.InitCheck(), B_OK);
    for (const Case& c : cases)
      EXPECT_EQ(node.WriteAttr(c.name, c.type, 0, c.bytes.data(), c.bytes.size()),
                static_cast<ssize_t>(c.bytes.size()))
          << c.name;
  }
  const auto raw = RawExtendedAttributes(path);
  BEntry entry(path.c_str());
  BNode node(&entry);
  for (const Case& c : cases) {
    ASSERT_EQ(raw.count(c.name), 1u) << c.name;
    // Compares the stored form itself. A round trip alone would also pass if writer and reader
    // shared the same wrong byte order.
    EXPECT_EQ(raw.at(c.name), StoredValue(c.code, c.bytes)) << c.name;
    type_code type = 0;
    std::string bytes;
    EXPECT_EQ(node.ReadAttrValue(c.name, &type, &bytes), B_OK) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
    // The reported size is that of the value alone: 23 for MAIL:from, although 27 bytes are stored
    // with the type code.
    attr_info info{};
    EXPECT_EQ(node.GetAttrInfo(c.name, &info), B_OK) << c.name;
    EXPECT_EQ(info.type, c.type) << c.name;
    EXPECT_EQ(info.size, static_cast<off_t>(c.bytes.size())) << c.name;
    // The buffer is eight bytes longer than the value, so ReadAttr has to return the value's
    // length and not the room offered. This also gives the empty MAIL:cc a real buffer, from which
    // 0 bytes are expected.
    std::string buffer(c.bytes.size() + 8, '#');
    EXPECT_EQ(node.ReadAttr(c.name, c.type, 0, &buffer[0], buffer.size()),
              static_cast<ssize_t>(c.bytes.size()))
        << c.name;
    EXPECT_EQ(buffer.substr(0, c.bytes.size()), c.bytes) << c.name;
  }
  EXPECT_EQ(raw.size(), sizeof(cases) / sizeof(cases[0])) << "no attribute of the layer's own";
  EXPECT_FALSE(PathExists(SidecarRoot())) << "small values need no sidecar";

  // A shorter value of another type replaces the old one whole.
  ASSERT_EQ(Write(path, "MAIL:from", B_INT32_TYPE, Int32Bytes(7)), 4);
  // The whole stored value is now 8 bytes, four of type code and four of number. Any rest of the
  // earlier 23-byte text would make the comparison fail.
  EXPECT_EQ(RawExtendedAttributes(path).at("MAIL:from"), StoredValue("LONG", Int32Bytes(7)));
  type_code type = 0;
  std::string none;
  EXPECT_EQ(node.ReadAttrValue("MAIL:subject", &type, &none), B_ENTRY_NOT_FOUND);
}

TEST_F(AttributesTest, ValueBeyondExtendedAttributeRoomGoesToSidecarAndReadsBackWhole) {
  // Whether 6000 bytes fit depends on the file system, so that round follows the probe. At 100000
  // the answer is fixed, since Linux takes at most 65536 bytes in one extended attribute.
  for (const size_t size : {size_t{6000}, size_t{100000}}) {
    SCOPED_TRACE(size);
    const std::string file = "big-" + std::to_string(size);
    const std::string path = WriteFile(file, "text");
    std::string bytes(size, '\0');
    // The repeating alphabet makes a lost or shifted piece visible, which a run of one letter
    // would hide unless the length changed too. The last byte becomes a NUL, as in a stored
    // string.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    bytes.back() = '\0';
    // The layer stores the type code with the value, so the probe must ask for four bytes more:
    // 6004 for a value of 6000.
    const bool xattrFits = FileSystemHolds(size + 4);
    if (size > 65536) {
      EXPECT_FALSE(xattrFits) << "beyond any extended attribute's limit";
    }

    // The large value goes first, onto a file that has no other attributes yet, as the probe's
    // file had none. Written after MAIL:subject it could meet less room than the probe found.
    ASSERT_EQ(Write(path, "MAIL:to", B_STRING_TYPE, bytes), static_cast<ssize_t>(size));
    ASSERT_EQ(Write(path, "MAIL:subject", B_STRING_TYPE, std::string("Lunch", 6)), 6);

    const auto raw = RawExtendedAttributes(path);
    EXPECT_EQ(raw.count("MAIL:subject"), 1u) << "a small value stays an extended attribute";
    EXPECT_EQ(raw.count("MAIL:to"), xattrFits ? 1u : 0u);
    EXPECT_EQ(PathExists(SidecarOf(file, "MAIL:to")), !xattrFits);
    if (!xattrFits) {
      EXPECT_EQ(ReadFile(SidecarOf(file, "MAIL:to")), StoredValue("CSTR", bytes));
    }

    type_code type = 0;
    std::string back;
    ASSERT_EQ(ReadLayerAttribute(path, "MAIL:to", &type, &back), B_OK);
    EXPECT_EQ(type, B_STRING_TYPE);
    EXPECT_EQ(back.size(), bytes.size());
    EXPECT_TRUE(back == bytes) << "the value read back differs";
    // The names are expected in sorted order and from both places together, although MAIL:to was
    // written first.
    EXPECT_EQ(LayerAttributeNames(path), (std::vector<std::string>{"MAIL:subject", "MAIL:to"}));
  }
}

TEST_F(AttributesTest, AwkwardNamesArePercentEncodedInSidecarAndReadBackUnderTheirNames) {
  struct Case {
    const char* name;
    const char* stored;
  };
  // A '/' is encoded wherever it stands, a '.' only at the start of the name: ".." becomes "%2E."
  // and the dot inside "x.y" stays. The '%' has to be encoded as well, or the attributes "x/y" and
  // "x%2Fy" would end in the same sidecar file.
  const Case cases[] = {
      {"a/b", "a%2Fb"}, {"100%", "100%25"},   {".hidden", "%2Ehidden"},
      {"..", "%2E."},   {"x%2Fy", "x%252Fy"}, {"MAIL:x.y/z", "MAIL:x.y%2Fz"},
  };
  const std::string path = WriteFile("msg", "text");
  // Long enough to force each value into the sidecar, since only there do the names become file
  // names. The attribute's own name is appended to its value, so two names sharing one file would
  // be noticed on reading back.
  const std::string big(100000, 'v');
  for (const Case& c : cases)
    ASSERT_EQ(Write(path, c.name, B_STRING_TYPE, big + c.name),
              static_cast<ssize_t>(big.size() + std::strlen(c.name)))
        << c.name;
  std::vector<std::string> expectedNames;
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFile(SidecarOf("msg", c.stored)), StoredValue("CSTR", big + c.name)) << c.name;
    type_code type = 0;
    std::string back;
    ASSERT_EQ(ReadLayerAttribute(path, c.name, &type, &back), B_OK) << c.name;
    EXPECT_TRUE(back == big + c.name) << c.name;
    expectedNames.push_back(c.name);
  }
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(LayerAttributeNames(path), expectedNames);
  EXPECT_FALSE(PathExists(SidecarFolder("b"))) << "a '/' never reaches another folder";
}

TEST_F(AttributesTest, NamesInBothPlacesAreListedOnce) {
  const std::string path = WriteFile("msg", "text");
  ASSERT_EQ(Write(path, "MAIL:from", B_STRING_TYPE, std::string("A <a>", 6)), 6);
  // This large value is what makes the layer create the sidecar folder for the file; MAIL:from
  // alone would have stayed an extended attribute.
  ASSERT_EQ(Write(path, "MAIL:to", B_STRING_TYPE, std::string(100000, 't')), 100000);
  // A copy of MAIL:from also in the sidecar, as a write cut short between
  // the two places would leave it.
  ASSERT_TRUE(PathExists(SidecarFolder("msg")));
  WriteFile(SidecarPathOf("msg", "MAIL:from"), StoredValue("CSTR", std::string("A <a>", 6)));
  EXPECT_EQ(LayerAttributeNames(path), (std::vector<std::string>{"MAIL:from", "MAIL:to"}));
}

TEST_F(AttributesTest, MovingBetweenPlacesLeavesNoOldCopy) {
  const std::string path = WriteFile("msg", "text");
  const std::string big(100000, 'b');
  const std::string small("small", 6);
  type_code type = 0;
  std::string back;

  ASSERT_EQ(Write(path, "MAIL:to", B_STRING_TYPE, small), 6);
  // The value grows past the extended attribute's limit, so it moves to the sidecar. The small
  // copy must go with the same write, as two copies would leave a reader to choose between old and
  // new.
  ASSERT_EQ(Write(path, "MAIL:to", B_STRING_TYPE, big), 100000);
  EXPECT_EQ(RawExtendedAttributes(path).count("MAIL:to"), 0u) << "the small copy must go";
  ASSERT_EQ(ReadLayerAttribute(path, "MAIL:to", &type, &back), B_OK);
  EXPECT_TRUE(back == big);

  // The way back: the value fits an extended attribute again, and now it is the sidecar file that
  // has to disappear.
  ASSERT_EQ(Write(path, "MAIL:to", B_STRING_TYPE, small), 6);
  EXPECT_FALSE(PathExists(SidecarOf("msg", "MAIL:to"))) << "the large copy must go";
  EXPECT_EQ(RawExtendedAttributes(path).at("MAIL:to"), StoredValue("CSTR", small));
  ASSERT_EQ(ReadLayerAttribute(path, "MAIL:to", &type, &back), B_OK);
  EXPECT_EQ(back, small);
  EXPECT_EQ(LayerAttributeNames(path), std::vector<std::string>{"MAIL:to"});

  // An old copy that cannot be removed fails the write: it would be read
  // in place of the new value.
  FaultyFileSystem faults;
  // One fault for each direction of the move. Here the large value replaces the small one, so the
  // removal that fails is that of the extended attribute.
  faults.Fail(Fault(Call::kRemoveAttribute, EIO));
  EXPECT_LT(Write(path, "MAIL:to", B_STRING_TYPE, big), 0);
  // For the small value the copy to remove is a sidecar file. The fault is narrowed to that file,
  // so the removal of something else cannot use it up.
  faults.Fail(Fault(Call::kRemove, EIO).In(Where::kSidecar).On("MAIL:to"));
  EXPECT_LT(Write(path, "MAIL:to", B_STRING_TYPE, small), 0);
}

TEST_F(AttributesTest, StaleSidecarIsNotInheritedByANewFileOfTheSameName) {
  const std::string path = WriteFile("msg", "old message");
  ASSERT_EQ(Write(path, "MAIL:to", B_STRING_TYPE, std::string(100000, 't')), 100000);
  ASSERT_EQ(::unlink(path.c_str()), 0);  // deleted by other means than the layer
  ASSERT_TRUE(PathExists(SidecarOf("msg", "MAIL:to"))) << "the stale sidecar to test with";

  BEntry entry(path.c_str());
  // The name is free again, so B_CREATE_FILE really makes a new file here. That is the moment at
  // which the layer can tell that a sidecar found under this name belongs to a file that is gone.
  BFile file(&entry, B_READ_WRITE | B_CREATE_FILE);
  ASSERT_EQ(file.InitCheck(), B_OK);
  std::vector<std::string> names;
  EXPECT_EQ(file.GetAttrNames(&names), B_OK);
  EXPECT_EQ(names, std::vector<std::string>{});
  type_code type = 0;
  std::string back;
  // Reading by name is checked besides the listing: a reader could leave the name out of its list
  // and still find the old value when asked for it directly.
  EXPECT_EQ(file.ReadAttrValue("MAIL:to", &type, &back), B_ENTRY_NOT_FOUND);
  EXPECT_FALSE(PathExists(SidecarFolder("msg")));
  EXPECT_TRUE(LayerAttributeNames(path).empty()) << "nor seen by a later reader";
}

TEST_F(AttributesTest, StaleSidecarIsNotInheritedByAFileMovedIntoTheName) {
  const std::string path = WriteFile("msg", "old message");
  ASSERT_EQ(Write(path, "MAIL:to", B_STRING_TYPE, std::string(100000, 't')), 100000);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  // Another program puts a different file under the old name: the layer
  // never sees it created.
  const std::string other = WriteFile("other", "new message");
  // The rename puts a file under the name without any create through the layer, so cleaning up at
  // creation cannot help. A reader has to notice by itself that the sidecar was made for another
  // file.
  ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
  ASSERT_TRUE(PathExists(SidecarOf("msg", "MAIL:to"))) << "the stale sidecar to test with";

  EXPECT_TRUE(LayerAttributeNames(path).empty());
  type_code type = 0;
  std::string back;
  EXPECT_EQ(ReadLayerAttribute(path, "MAIL:to", &type, &back), B_ENTRY_NOT_FOUND);
  // Writing to the sidecar now makes it this file's, without the old values.
  ASSERT_EQ(Write(path, "MAIL:cc", B_STRING_TYPE, std::string(100000, 'c')), 100000);
  EXPECT_EQ(LayerAttributeNames(path), std::vector<std::string>{"MAIL:cc"});
  EXPECT_FALSE(PathExists(SidecarOf("msg", "MAIL:to")));
}

TEST_F(AttributesTest, OpeningAnExistingFileKeepsItsSidecar) {
  const std::string path = WriteFile("msg", "message");
  const std::string big(100000, 't');
  ASSERT_EQ(Write(path, "MAIL:to", B_STRING_TYPE, big), 100000);
  BEntry entry(path.c_str());
  // The same open mode as for a new file, but the file exists. The sidecar may be dropped only
  // when the open really creates something; dropping it on the flag alone would lose MAIL:to here.
  BFile file(&entry, B_READ_WRITE | B_CREATE_FILE);
  ASSERT_EQ(file.InitCheck(), B_OK);
  type_code type = 0;
  std::string back;
  ASSERT_EQ(file.ReadAttrValue("MAIL:to", &type, &back), B_OK);
  EXPECT_TRUE(back == big);
}

TEST_F(AttributesTest, RemovingTheEntryRemovesItsSidecarOnly) {
  const std::string path = WriteFile("msg", "message");
  const std::string other = WriteFile("other", "message");
  // Both files get one attribute in each place. Their sidecar folders lie under one common root,
  // so removing the first file must not take that root away with it.
  for (const std::string& file : {path, other}) {
    ASSERT_EQ(Write(file, "MAIL:to", B_STRING_TYPE, std::string(100000, 't')), 100000);
    ASSERT_EQ(Write(file, "MAIL:from", B_STRING_TYPE, std::string("A <a>", 6)), 6);
  }
  BEntry entry(path.c_str());
  ASSERT_EQ(entry.Remove(), B_OK);
  EXPECT_FALSE(PathExists(path));
  EXPECT_FALSE(PathExists(SidecarFolder("msg")));
  EXPECT_TRUE(PathExists(SidecarOf("other", "MAIL:to")));
  EXPECT_EQ(LayerAttributeNames(other), (std::vector<std::string>{"MAIL:from", "MAIL:to"}));
}

TEST_F(AttributesTest, RemovingTheEntryNeverDeletesThroughALinkInTheSidecarsPlace) {
  const std::string path = WriteFile("msg", "message");
  // Creates both levels, since the link planted below leads to "elsewhere" and a removal that
  // followed it would look for the file's own folder inside.
  ASSERT_EQ(::system(("mkdir -p '" + PathOf("elsewhere/msg") + "'").c_str()), 0);
  const std::string victim = WriteFile("elsewhere/msg/MAIL:to", "must stay");
  ASSERT_EQ(::symlink(PathOf("elsewhere").c_str(), SidecarRoot().c_str()), 0);
  BEntry entry(path.c_str());
  // Removal must still succeed: a link in the sidecar's place is no reason to keep the message,
  // only a reason not to look behind it.
  EXPECT_EQ(entry.Remove(), B_OK) << "the file is gone and nothing of it stood beside it";
  EXPECT_FALSE(PathExists(path));
  EXPECT_EQ(ReadFile(victim), "must stay");
}

TEST_F(AttributesTest, LinkPlantedInTheSidecarsPlaceIsNeverWrittenThrough) {
  struct Case {
    std::string where;   // the link, relative to the folder
    const char* target;  // relative to the folder
  };
  // The link stands either for the common root or for the folder of the one file, and leads either
  // to an existing folder or to a name that does not exist. The missing target matters because a
  // careless create could bring it into being.
  const Case cases[] = {
      {kSidecarFolderName, "elsewhere"},
      {kSidecarFolderName, "not-yet"},
      {SidecarFolderOf("msg"), "elsewhere"},
      {SidecarFolderOf("msg"), "not-yet"},
  };
  // Each round makes and removes its own files, folders and link, because the four cases use the
  // same names.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where + " -> " + c.target);
    const std::string path = WriteFile("msg", "message");
    ASSERT_EQ(::mkdir(PathOf("elsewhere").c_str(), 0755), 0);
    // A link in place of the file's own folder needs a real root above it; in the other cases the
    // root itself is the link and must not be made first.
    if (c.where != kSidecarFolderName) {
      ASSERT_EQ(::mkdir(SidecarRoot().c_str(), 0755), 0);
    }
    ASSERT_EQ(::symlink(PathOf(c.target).c_str(), PathOf(c.where).c_str()), 0);

    // The value is too large for an extended attribute, so with the sidecar barred there is no
    // place left and the write has to fail.
    EXPECT_LT(Write(path, "MAIL:to", B_STRING_TYPE, std::string(100000, 't')), 0);
    // rmdir removes only an empty folder, so its success shows that nothing was put there. It also
    // clears the way for the next round's mkdir.
    EXPECT_EQ(::rmdir(PathOf("elsewhere").c_str()), 0) << "something was written there";
    EXPECT_FALSE(PathExists(PathOf("not-yet")));
    struct stat st;
    // lstat looks at the link and not at its target, which shows that the layer has neither
    // removed it nor put a real folder in its place.
    EXPECT_EQ(::lstat(PathOf(c.where).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    ::unlink(PathOf(c.where).c_str());
    ::rmdir(SidecarRoot().c_str());
    ::unlink(path.c_str());
  }
}

TEST_F(AttributesTest, LinkPlantedAsTheAttributesFileIsReplacedNotFollowed) {
  const std::string path = WriteFile("msg", "message");
  const std::string victim = WriteFile("victim", "must stay");
  // Root and folder are made by hand, as no write has created them yet. Only the last step of the
  // path is a link here, unlike in the test before, where a folder was one and the write had to
  // fail.
  ASSERT_EQ(::mkdir(SidecarRoot().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(SidecarFolder("msg").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(victim.c_str(), SidecarOf("msg", "MAIL:to").c_str()), 0);
  const FileSnapshot before = SnapshotOf(victim);

  const std::string big(100000, 't');
  // The link is replaced by the attribute's own file: the write succeeds,
  // and reading back gives the new value, never the victim's bytes.
  EXPECT_EQ(Write(path, "MAIL:to", B_STRING_TYPE, big), static_cast<ssize_t>(big.size()));
  EXPECT_TRUE(SnapshotOf(victim) == before);
  type_code type = 0;
  std::string back;
  ASSERT_EQ(ReadLayerAttribute(path, "MAIL:to", &type, &back), B_OK);
  EXPECT_TRUE(back == big);
  struct stat st;
  // stat would follow a link and report the target as a regular file; lstat tells whether the name
  // itself now is one.
  ASSERT_EQ(::lstat(SidecarOf("msg", "MAIL:to").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(AttributesTest, NodeInfoTypeIsAMimeStringWithItsNul) {
  const std::string path = WriteFile("msg", "message");
  BEntry entry(path.c_str());
  BNode node(&entry);
  BNodeInfo info(&node);
  ASSERT_EQ(info.InitCheck(), B_OK);
  // The longer type goes first, 24 characters against 12, so a rest of it behind the second would
  // show in the stored value.
  ASSERT_EQ(info.SetType("application/octet-stream"), B_OK);
  ASSERT_EQ(info.SetType("text/x-email"), B_OK);
  EXPECT_EQ(RawExtendedAttributes(path).at("BEOS:TYPE"),
            StoredValue("MIMS", std::string("text/x-email", 13)));
  char type[64];
  ASSERT_EQ(info.GetType(type, sizeof(type)), B_OK);
  EXPECT_STREQ(type, "text/x-email");
  char tooSmall[5];
  EXPECT_NE(info.GetType(tooSmall, sizeof(tooSmall)), B_OK) << "the type does not fit";
}

TEST_F(AttributesTest, RefusedExtendedAttributeGoesToSidecar) {
  // Three ways of refusing: no room left, value too large, and attributes not supported. Each must
  // lead to the sidecar even for a value of six bytes. Every round has a file of its own, so no
  // sidecar from an earlier one can answer for it.
  for (const int error : {ENOSPC, E2BIG, EOPNOTSUPP}) {
    SCOPED_TRACE(error);
    const std::string file = "msg-" + std::to_string(error);
    const std::string path = WriteFile(file, "message");
    const std::string value("Lunch", 6);
    FaultyFileSystem faults;
    faults.Fail(Fault(Call::kSetAttribute, error));
    EXPECT_EQ(Write(path, "MAIL:subject", B_STRING_TYPE, value), 6);
    EXPECT_EQ(RawExtendedAttributes(path).count("MAIL:subject"), 0u);
    EXPECT_EQ(ReadFile(SidecarOf(file, "MAIL:subject")), StoredValue("CSTR", value));
    type_code type = 0;
    std::string back;
    ASSERT_EQ(ReadLayerAttribute(path, "MAIL:subject", &type, &back), B_OK);
    EXPECT_EQ(type, B_STRING_TYPE);
    EXPECT_EQ(back, value);
  }
}

TEST_F(AttributesTest, WriteFailsWhenNeitherPlaceTakesTheAttribute) {
  const std::string path = WriteFile("msg", "message");
  ASSERT_EQ(Write(path, "MAIL:subject", B_STRING_TYPE, std::string("old", 4)), 4);
  {
    FaultyFileSystem faults;
    // Both faults are lasting, because two writes follow and each may try both places. The write
    // fault is limited to the sidecar.
    faults.Fail(Fault(Call::kSetAttribute, ENOSPC).Always());
    faults.Fail(Fault(Call::kWrite, ENOSPC).Always().In(Where::kSidecar));
    EXPECT_LT(Write(path, "MAIL:subject", B_STRING_TYPE, std::string("new", 4)), 0);
    // Unlike MAIL:subject, this attribute had no value before. After the failure it has to be
    // absent, not present with an empty or partial value.
    EXPECT_LT(Write(path, "MAIL:to", B_STRING_TYPE, std::string("B <b>", 6)), 0);
  }
  type_code type = 0;
  std::string back;
  ASSERT_EQ(ReadLayerAttribute(path, "MAIL:subject", &type, &back), B_OK);
  EXPECT_EQ(back, std::string("old", 4)) << "a failed write keeps the value before it";
  EXPECT_EQ(ReadLayerAttribute(path, "MAIL:to", &type, &back), B_ENTRY_NOT_FOUND);
}

}  // namespace
