// SPDX-License-Identifier: MIT
// The quick check of the files an index holds by their packed stamps,
// without a listing of the folder: it must see every change a walk sees.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "index/FolderScan.h"
#include "index/PackedStamps.h"
#include "index/StoredStampCheck.h"
#include "platform/FileDescriptor.h"
#include "tests/support/TempFolderTest.h"

namespace {

class StoredStampCheckTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    for (int i = 0; i < kFiles; ++i) WriteFile(NameOf(i), "message " + std::to_string(i));
    folder_ = FileDescriptor(::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder_.IsOpen());
  }
  static std::string NameOf(int i) { return "file " + std::to_string(i); }

  // The stamps of the files as a walk took them, packed.
  std::string Packed() const {
    std::vector<ScannedEntry> walked;
    EXPECT_EQ(ScanFolder(folder_.Get(), &walked), 0);
    std::vector<StoredStamp> stamps;
    for (const ScannedEntry& entry : walked) stamps.push_back({entry.name, entry.stamp, true});
    return PackStamps(stamps);
  }
  bool Stands(const std::string& packed) const {
    StoredStampCheck check(folder_.Get(), packed);
    return check.Finish();
  }

  // Enough files for the check to run on several threads.
  static constexpr int kFiles = 5000;
  FileDescriptor folder_;
};

TEST_F(StoredStampCheckTest, StandsForUnchangedFilesAndFallsForAnyChangeOfOne) {
  const std::string packed = Packed();
  PackedStampReader reader(packed);
  PackedFile file;
  int count = 0;
  while (reader.Next(&file)) ++count;
  EXPECT_FALSE(reader.Damaged());
  EXPECT_EQ(count, kFiles);
  EXPECT_TRUE(Stands(packed));
  EXPECT_TRUE(Stands(PackStamps({})));

  const std::string last = PathOf(NameOf(kFiles - 1));
  const struct {
    const char* what;
    std::function<void()> make;
  } kChanges[] = {
      {"an attribute's change time", [&] { ASSERT_EQ(::chmod(last.c_str(), 0600), 0); }},
      {"the text made longer", [&] { WriteFile(NameOf(kFiles - 1), "message, longer now"); }},
      {"a file put in its place",
       [&] {
         WriteFile("stand-in", "message 4999");
         ASSERT_EQ(::rename(PathOf("stand-in").c_str(), last.c_str()), 0);
       }},
      {"gone", [&] { ASSERT_EQ(::unlink(last.c_str()), 0); }},
  };
  std::string before = packed;
  for (const auto& change : kChanges) {
    change.make();
    EXPECT_FALSE(Stands(before)) << change.what;
    before = Packed();
    EXPECT_TRUE(Stands(before)) << change.what << ", taken again";
  }
}

// What the check cannot see, an entry come or renamed, the folder's own
// stamp tells; also an entry of the sidecar root.
TEST_F(StoredStampCheckTest, TheFolderStampMovesWithEveryEntryComeGoneOrRenamed) {
  const auto stamp = [this] {
    std::string packed;
    timespec newest{};
    EXPECT_TRUE(StampFolder(folder_.Get(), &packed, &newest));
    return packed;
  };
  const struct {
    const char* what;
    std::function<void()> make;
  } kChanges[] = {
      {"a file come", [&] { WriteFile("new", "new"); }},
      {"renamed", [&] { ASSERT_EQ(::rename(PathOf("new").c_str(), PathOf("newer").c_str()), 0); }},
      {"gone", [&] { ASSERT_EQ(::unlink(PathOf("newer").c_str()), 0); }},
      {"the sidecar root come",
       [&] { ASSERT_EQ(::mkdir(PathOf(".attributes").c_str(), 0755), 0); }},
      {"a sidecar folder come",
       [&] { ASSERT_EQ(::mkdir(PathOf(".attributes/file 1").c_str(), 0755), 0); }},
  };
  for (const auto& change : kChanges) {
    const std::string before = stamp();
    // A change in the same tick of the clock keeps the time: the index
    // keeps a stamp only from an earlier tick than its walk's.
    ::usleep(20000);
    change.make();
    EXPECT_NE(stamp(), before) << change.what;
  }
}

TEST_F(StoredStampCheckTest, ADamagedPackingNeverStands) {
  const std::string packed = Packed();
  const std::string kDamaged[] = {
      packed.substr(0, packed.size() - 1),
      packed.substr(0, 3),
      std::string(8, '\xff') + packed,
  };
  for (const std::string& damaged : kDamaged) EXPECT_FALSE(Stands(damaged)) << damaged.size();
}

}  // namespace
