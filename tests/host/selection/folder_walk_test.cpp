// SPDX-License-Identifier: MIT
// The walk of -r: which files under a folder it gives, and in what order.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/selection/FolderWalk.h"
#include "tests/support/TestSupport.h"

namespace {

// Builds small trees in a temporary folder, runs a FolderWalk over them and compares the paths it
// gives with an exact list, so that both the choice of files and their order are checked. Walk
// splits what comes back: files are returned, while folders that could not be read collect in
// unreadable_. That field is not emptied between walks, so a check late in a test also counts the
// entries of the walks before it.
class FolderWalkTest : public TempFolderTest {
 protected:
  // mkdir makes one level only, so a parent must stand before its children in the list.
  void MakeFolders(const std::vector<std::string>& names) {
    for (const std::string& name : names) ASSERT_EQ(::mkdir(PathOf(name).c_str(), 0755), 0) << name;
  }
  void MakeFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) WriteFile(name, "text of " + name);
  }
  // The files of the walk; the folders it could not read go to
  // `unreadable_` as "PATH: REASON".
  std::vector<std::string> Walk(const std::string& root) {
    FolderWalk walk(root);
    std::vector<std::string> paths;
    // A failed step is reported and ends the loop, so Item is asked only of steps that carry one.
    for (Streamed<FolderWalk::Found> step = walk.Next(); !step.AtEnd(); step = walk.Next()) {
      EXPECT_FALSE(step.Failed()) << step.Why();
      if (step.Failed()) break;
      const FolderWalk::Found& found = step.Item();
      // An empty reason marks a file. A folder that could not be read comes through the same
      // stream with its reason set, and the walk goes on after it.
      if (found.unread.empty())
        paths.push_back(found.path);
      else
        unreadable_.push_back(found.path + ": " + found.unread);
    }
    return paths;
  }
  std::vector<std::string> unreadable_;
};

TEST_F(FolderWalkTest, FilesComeInTheByteOrderOfTheirPaths) {
  MakeFolders({"m", "m/sub", "m/sub-x", "m/sub/deeper", "m/empty"});
  MakeFiles({"m/sub.a", "m/sub/5", "m/sub-x/6", "m/sub/deeper/7", "m/B", "m/a",
             "m/\xc3\xa9t\xc3\xa9", "m/sub/4"});
  const std::string m = PathOf("m");
  // The whole path is compared, not name by name: "sub-x/6" (0x2d after "sub") comes before
  // "sub.a" (0x2e), and that before "sub/4" (0x2f). The empty folder adds nothing.
  EXPECT_EQ(Walk(m), (std::vector<std::string>{m + "/B", m + "/a", m + "/sub-x/6", m + "/sub.a",
                                               m + "/sub/4", m + "/sub/5", m + "/sub/deeper/7",
                                               m + "/\xc3\xa9t\xc3\xa9"}));
  EXPECT_EQ(Walk(m + "//"), Walk(m)) << "a trailing slash makes no double one";
  EXPECT_TRUE(unreadable_.empty());
}

TEST_F(FolderWalkTest, HiddenNamesLinksAndAMaildirsTmpAreLeftOut) {
  MakeFolders({"Maildir", "Maildir/cur", "Maildir/new", "Maildir/tmp", "Maildir/.Sent",
               "Maildir/.Sent/cur", "Maildir/.Sent/new", "Maildir/.Sent/tmp", "plain",
               "plain/tmp"});
  MakeFiles({"Maildir/cur/1:2,S", "Maildir/new/2", "Maildir/tmp/3", "Maildir/.Sent/cur/4",
             "Maildir/dovecot-uidlist", "Maildir/.hidden", "plain/tmp/5"});
  ASSERT_EQ(::symlink(PathOf("Maildir/new/2").c_str(), PathOf("Maildir/cur/link").c_str()), 0);
  ASSERT_EQ(::symlink(PathOf("plain").c_str(), PathOf("Maildir/folder-link").c_str()), 0);
  ASSERT_EQ(::mkfifo(PathOf("Maildir/cur/pipe").c_str(), 0644), 0);
  const std::string maildir = PathOf("Maildir");
  EXPECT_EQ(Walk(maildir),
            (std::vector<std::string>{maildir + "/cur/1:2,S", maildir + "/dovecot-uidlist",
                                      maildir + "/new/2"}));
  EXPECT_EQ(Walk(PathOf("plain")), std::vector<std::string>{PathOf("plain/tmp/5")})
      << "a tmp folder is left out only in a maildir";
  EXPECT_EQ(Walk(PathOf("Maildir/tmp")), std::vector<std::string>{PathOf("Maildir/tmp/3")})
      << "named itself, it is walked";
}

TEST_F(FolderWalkTest, AFolderThatCannotBeReadIsToldAndPassedOver) {
  MakeFolders({"m", "m/a", "m/b"});
  MakeFiles({"m/a/1", "m/b/2"});
  const std::string m = PathOf("m");
  EXPECT_EQ(Walk(PathOf("missing")), std::vector<std::string>{});
  ASSERT_EQ(unreadable_.size(), 1u);
  EXPECT_NE(unreadable_[0].find(PathOf("missing") + ": "), std::string::npos) << unreadable_[0];
  // Permission bits do not stop root. The checks of the missing folder have already run by then.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  ASSERT_EQ(::chmod(PathOf("m/a").c_str(), 0), 0);
  EXPECT_EQ(Walk(m), std::vector<std::string>{m + "/b/2"});
  ::chmod(PathOf("m/a").c_str(), 0755);
  // The missing folder left the first entry, so the locked one is the second.
  ASSERT_EQ(unreadable_.size(), 2u);
  EXPECT_NE(unreadable_[1].find(m + "/a: "), std::string::npos) << unreadable_[1];
}

}  // namespace
