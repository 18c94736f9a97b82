// SPDX-License-Identifier: MIT
// inbox-list through its index, held against a reading of every file
// (--no-index) of the same inbox after every kind of change, and with an
// index file that is damaged, shared by runs at once, or cannot be kept.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "index/MessageIndex.h"
#include "index/PackedStamps.h"
#include "platform/linux/SidecarLayout.h"
#include "tests/support/InboxListSupport.h"

namespace {

// The listings compared: lines, JSON, the filters and orders that read
// the values the index keeps.
const std::vector<std::vector<std::string>> kQueries = {
    {},
    {"--json"},
    {"--from", "*B*"},
    {"--to", "long*"},
    {"--subject", "*changed*", "--sort", "subject"},
    {"--sort", "size", "-r", "--all"},
    {"--status", "new", "--since", "1970-01-02"},
};

std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += argument + " ";
  return text;
}

// The files of a folder whose names start with `prefix`, as paths.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& prefix = "") {
  std::vector<std::string> paths;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return paths;
  while (const dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    if (name != "." && name != ".." && name.rfind(prefix, 0) == 0)
      paths.push_back(folder + "/" + name);
  }
  ::closedir(listing);
  return paths;
}

class InboxListIndexTest : public InboxListTest {
 protected:
  std::string Cache() const { return Folder() + "/cache"; }
  std::string Outside() const { return Boot() + "/home/mail/outside"; }
  // The index files made so far.
  std::vector<std::string> IndexFiles() const {
    return FilesIn(Cache() + "/inbox-import", "index-");
  }

  // Every listing of kQueries, through the index and by reading every
  // file, must agree; returns what the full readings printed. The listing
  // of number `first` runs first, and so finds the change and updates the
  // index: each kind of listing is to keep what an update leaves alone.
  std::string ExpectSameAsFullReading(const std::string& after,
                                      const std::vector<std::string>& environment = {},
                                      size_t first = 0) {
    std::vector<std::string> outputs(kQueries.size());
    for (size_t i = 0; i < kQueries.size(); ++i) {
      const size_t number = (first + i) % kQueries.size();
      std::vector<std::string> query = kQueries[number];
      const ProgramResult indexed = List(query, environment);
      query.insert(query.begin(), "--no-index");
      const ProgramResult full = List(query, environment);
      EXPECT_EQ(indexed.out, full.out) << after << ": " << Joined(query);
      EXPECT_EQ(indexed.err, full.err) << after << ": " << Joined(query);
      EXPECT_EQ(indexed.status, full.status) << after << ": " << Joined(query);
      outputs[number] = full.out;
    }
    std::string all;
    for (const std::string& output : outputs) all += output;
    return all;
  }

  // An inbox with messages of every kind the changes touch: one with a To
  // too long for an extended attribute, a plain file without a type.
  void FillInbox() {
    AddFile("a", Message("Ann ", "a@x", "First", 100000));
    AddFile("b", Message("Bob ", "b@x", "Second", 200000, true));
    std::vector<StoredAttribute> longTo = Message("", "c@x", "Long", 300000);
    longTo.push_back(Text("MAIL:to", "long" + std::string(9000, 'o') + "@x"));
    AddFile("c", longTo);
    AddFile("notes", {Text("MAIL:subject", "a plain file")});
    ASSERT_EQ(::mkdir(Outside().c_str(), 0755), 0);
    AddFile("arrives", Message("", "arrives@x", "Moved in", 400000), Outside());
    // Larger than the rest, so that it moves in the order by size even where
    // its values stay behind with its sidecar.
    AddFile("stand-in", Message("", "stand-in@x", "Replacement changed", 500000), Outside(),
            std::string(100000, 's'));
  }

  // Each change says whether it could be made on this file system.
  bool Move(const std::string& from, const std::string& to) {
    EXPECT_EQ(::rename(from.c_str(), to.c_str()), 0) << from << " " << strerror(errno);
    return true;
  }

  bool Run(const std::vector<std::string>& arguments) {
    const ProgramResult result = RunProgram(arguments);
    EXPECT_EQ(result.status, 0) << Joined(arguments) << result.err;
    return true;
  }

  // Changes a value the sidecar keeps in place: the same bytes count, the
  // first letter of the value another, the file's own change time left.
  bool ChangeSidecarValueInPlace(const std::string& file, const std::string& attribute) {
    const std::string path = Inbox() + "/" + SidecarPathOf(file, attribute);
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    EXPECT_EQ(::pwrite(fd, "X", 1, 4), 1);
    ::close(fd);
    return true;
  }

  // Stores a value as setfattr does, straight as the extended attribute.
  bool SetExtendedAttribute(const std::string& file, const std::string& bytes) {
    const std::string path = Inbox() + "/" + file;
    return ::setxattr(path.c_str(), "user.MAIL:from", bytes.data(), bytes.size(), 0) == 0;
  }

  bool Append(const std::string& file, const std::string& text) {
    const int fd = ::open((Inbox() + "/" + file).c_str(), O_WRONLY | O_APPEND);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    return true;
  }

  // After each change, listings in the same tick of the clock see its
  // times still moving and leave the folder's stamp out of the index; a
  // `settle`d table first waits, and lists once, so that the index knows
  // the folder whole (the folder's stamp and every file's, as the index
  // holds them) before the change is made, and the listings after must
  // find it through those stamps.
  void RunChangeTable(bool settle = false);
  // The index of the inbox, as the listings opened it.
  std::unique_ptr<MessageIndex> OpenInboxIndex() {
    char* resolved = ::realpath(Inbox().c_str(), nullptr);
    EXPECT_NE(resolved, nullptr);
    const std::string key = resolved != nullptr ? resolved : "";
    std::free(resolved);
    std::string remade, error;
    EXPECT_EQ(IndexFiles().size(), 1u);
    std::unique_ptr<MessageIndex> index =
        MessageIndex::Open(IndexFiles().front(), key, &remade, &error);
    EXPECT_NE(index, nullptr) << error;
    EXPECT_EQ(remade, "");
    return index;
  }
  // Whether the index holds so many words of files gone that the next
  // change makes it again.
  bool RebuildDue() {
    const std::unique_ptr<MessageIndex> index = OpenInboxIndex();
    bool due = false;
    EXPECT_TRUE(index != nullptr && index->BeginReading() && index->TooStale(&due));
    if (index != nullptr) index->Rollback();
    return due;
  }
  void Settle() {
    ::usleep(20000);
    ASSERT_EQ(List({}).status, 0);
    std::string folderStamp, fileStamps;
    const std::unique_ptr<MessageIndex> index = OpenInboxIndex();
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(index->BeginReading() && index->FolderSnapshot(&folderStamp, &fileStamps));
    index->Rollback();
    EXPECT_FALSE(folderStamp.empty()) << "the index does not know the folder whole";
    PackedStampReader reader(fileStamps);
    PackedFile file;
    size_t files = 0;
    while (reader.Next(&file)) ++files;
    EXPECT_EQ(files,
              FilesIn(Inbox()).size() - (::access((Inbox() + "/.attributes").c_str(), F_OK) == 0));
  }
};

struct Change {
  const char* what;
  std::function<bool(InboxListIndexTest&)> make;
};

void InboxListIndexTest::RunChangeTable(bool settle) {
  const std::string message = WriteFile("new.eml",
                                        "From: Bea <bea@x>\r\nSubject: Imported\r\n"
                                        "Date: Mon, 10 Jan 2000 12:34:56 +0100\r\n\r\nHello\r\n");
  const Change kChanges[] = {
      {"inbox-import",
       [&](InboxListIndexTest& t) {
         return t.Run({HOST_PROGRAM, "-q", "--boot", t.Boot(), message});
       }},
      {"addattr",
       [](InboxListIndexTest& t) {
         return t.Run({ADDATTR_PROGRAM, "MAIL:subject", "First changed", t.Inbox() + "/a"});
       }},
      {"setfattr",
       [](InboxListIndexTest& t) {
         return t.SetExtendedAttribute("b", StoredValue("CSTR", std::string("Bo@x", 5)));
       }},
      {"a sidecar value changed in place",
       [](InboxListIndexTest& t) { return t.ChangeSidecarValueInPlace("c", "MAIL:to"); }},
      {"mv within",
       [](InboxListIndexTest& t) { return t.Move(t.Inbox() + "/a", t.Inbox() + "/a moved"); }},
      {"mv into",
       [](InboxListIndexTest& t) {
         return t.Move(t.Outside() + "/arrives", t.Inbox() + "/arrives");
       }},
      {"mv within, to a hidden name",
       [](InboxListIndexTest& t) {
         return t.Move(t.Inbox() + "/arrives", t.Inbox() + "/.arrives");
       }},
      {"mv out of",
       [](InboxListIndexTest& t) { return t.Move(t.Inbox() + "/b", t.Outside() + "/b"); }},
      {"a file replaced under the same name",
       [](InboxListIndexTest& t) {
         return t.Move(t.Outside() + "/stand-in", t.Inbox() + "/a moved");
       }},
      {"the text made longer",
       [](InboxListIndexTest& t) { return t.Append("c", std::string(70000, 'x')); }},
      {"a type given to a plain file",
       [](InboxListIndexTest& t) {
         return t.Run(
             {ADDATTR_PROGRAM, "-t", "mime", "BEOS:TYPE", "text/x-email", t.Inbox() + "/notes"});
       }},
      {"a file made anew under a name",
       [](InboxListIndexTest& t) {
         EXPECT_EQ(::unlink((t.Inbox() + "/notes").c_str()), 0);
         t.AddFile("notes", Message("", "anew@x", "Made anew", 600000));
         return true;
       }},
      {"rm", [](InboxListIndexTest& t) { return ::unlink((t.Inbox() + "/c").c_str()) == 0; }},
  };
  std::string before = ExpectSameAsFullReading("the first listing");
  ASSERT_FALSE(IndexFiles().empty()) << "no index was made";
  size_t changed = 0;
  for (const Change& change : kChanges) {
    if (settle) Settle();
    if (!change.make(*this)) {
      std::cout << "[   NOTE   ] " << change.what << ": cannot be made on this file system\n";
      continue;
    }
    struct stat inboxBefore, inboxAfter;
    ASSERT_EQ(::stat(Inbox().c_str(), &inboxBefore), 0);
    const std::string after = ExpectSameAsFullReading(change.what, {}, changed++);
    EXPECT_NE(after, before) << change.what << " changed nothing the listings show";
    before = after;
    // The listings only read the inbox.
    ASSERT_EQ(::stat(Inbox().c_str(), &inboxAfter), 0);
    EXPECT_EQ(inboxAfter.st_ctim.tv_nsec, inboxBefore.st_ctim.tv_nsec) << change.what;
    EXPECT_EQ(inboxAfter.st_mtim.tv_nsec, inboxBefore.st_mtim.tv_nsec) << change.what;
  }
}

TEST_F(InboxListIndexTest, AfterEveryKindOfChangeListsWhatAFullReadingLists) {
  FillInbox();
  RunChangeTable();
}

TEST_F(InboxListIndexTest, AfterEveryKindOfChangeToAFolderTheIndexKnewWholeListsTheSame) {
  FillInbox();
  RunChangeTable(true);
}

// Where the file system holds no extended attributes, every value is in
// the sidecar, whose changes leave the files' change times as they are.
TEST_F(InboxListIndexTest, WithEveryValueInTheSidecarListsWhatAFullReadingLists) {
  const std::string mail = Boot() + "/home/mail";
  ASSERT_EQ(::rmdir(Inbox().c_str()), 0);
  const ScopedMount disk(mail, "ramfs", "mode=0755");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a ramfs here";
  ASSERT_EQ(::mkdir(Inbox().c_str(), 0755), 0);
  FillInbox();
  RunChangeTable();
}

// The full-text index keeps the words of files gone or changed (it holds
// no copy of the texts to take them out by); once they outnumber the kept
// files' the index is made again from the files, which must change
// nothing a listing or a search shows, and leave it smaller.
TEST_F(InboxListIndexTest, AnIndexMostlyOfFilesGoneIsMadeAgainAsTheFilesAre) {
  constexpr int kGone = 1100;
  constexpr int kKept = 20;
  const std::string gone = std::string(200, 'g');
  for (int i = 0; i < kGone + kKept; ++i) {
    const bool stays = i >= kGone;
    const std::string name = (stays ? "kept " : "gone ") + std::to_string(i);
    AddFile(name, Message("", name + "@x", stays ? "Kept" : "Gone", 100000 + i), "",
            "From: " + name + "@x\r\n\r\n" + (stays ? "remaining words" : "vanishing " + gone) +
                "\r\n");
  }
  ASSERT_EQ(List({"body:vanishing"}).out.size(), List({"--no-index", "subject:gone"}).out.size());
  EXPECT_FALSE(RebuildDue());
  for (int i = 0; i < kGone; ++i)
    ASSERT_EQ(::unlink((Inbox() + "/gone " + std::to_string(i)).c_str()), 0);
  // The first listing drops the rows; the next that finds a change finds
  // the words of more files gone than kept, and makes the index again.
  EXPECT_EQ(List({"body:vanishing"}).out, "");
  EXPECT_TRUE(RebuildDue());
  AddFile("new", Message("", "new@x", "New one", 200000), "",
          "From: new@x\r\n\r\nremaining too\r\n");
  const ProgramResult remaining = List({"body:remaining"});
  EXPECT_EQ(remaining.out, List({"--no-index", "--sort", "when"}).out);
  EXPECT_EQ(remaining.err, "");
  EXPECT_EQ(List({"body:vanishing"}).out, "");
  EXPECT_EQ(List({}).out, List({"--no-index"}).out);
  EXPECT_FALSE(RebuildDue()) << "the words of the files gone stayed";
}

TEST_F(InboxListIndexTest, ADamagedOrForeignIndexIsMadeAnewWithOneLine) {
  const std::string other = Folder() + "/other";
  ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
  AddFile("o", Message("", "o@x", "Other", 1), other);
  ASSERT_EQ(List({"--folder", other}).status, 0);
  ASSERT_EQ(IndexFiles().size(), 1u);
  const std::string otherIndex = ReadFile(IndexFiles()[0]);
  for (int i = 0; i < 40; ++i)
    AddFile("m" + std::to_string(i), Message("", "m@x", "Message " + std::to_string(i), i * 1000));
  struct Damage {
    const char* what;
    std::function<std::string(const std::string&)> apply;
    const char* reason;
  };
  const Damage kDamages[] = {
      {"not a database", [](const std::string&) { return std::string(8192, 'x'); }, "damaged"},
      {"its pages overwritten",
       [](const std::string& bytes) {
         return bytes.substr(0, 4096) + std::string(bytes.size() - 4096, '\xAA');
       },
       "damaged"},
      // Found only once the messages are read, after the file was opened.
      {"its last page overwritten",
       [](const std::string& bytes) {
         return bytes.substr(0, bytes.size() - 4096) + std::string(4096, '\xAA');
       },
       "damaged"},
      {"the index of another folder", [&](const std::string&) { return otherIndex; },
       "the index of another folder"},
  };
  for (const Damage& damage : kDamages) {
    ASSERT_EQ(List({}).status, 0) << damage.what;
    std::string file;
    for (const std::string& path : IndexFiles())
      if (ReadFile(path) != otherIndex) file = path;
    ASSERT_FALSE(file.empty());
    const std::string damaged = damage.apply(ReadFile(file));
    WriteFile(file.substr(Folder().size() + 1), damaged);
    const ProgramResult indexed = List({});
    EXPECT_EQ(indexed.out, List({"--no-index"}).out) << damage.what;
    EXPECT_EQ(indexed.err, "inbox-list: " + file + ": " + damage.reason + "; made anew\n")
        << damage.what;
    EXPECT_EQ(indexed.status, 0) << damage.what;
    const ProgramResult again = List({});
    EXPECT_EQ(again.err, "") << damage.what;
    EXPECT_EQ(again.out, indexed.out) << damage.what;
  }
}

TEST_F(InboxListIndexTest, RunsAtOnceShareTheIndex) {
  constexpr int kRuns = 6;
  for (int round = 0; round < 3; ++round) {
    // Each round changes the inbox, so that every run finds work to do.
    for (int i = 0; i < 60; ++i) {
      const std::string name = "r" + std::to_string(round) + "-" + std::to_string(i);
      AddFile(name, Message("", name + "@x", "Round " + std::to_string(round), round * 1000 + i));
    }
    if (round > 0) {
      ASSERT_EQ(::unlink((Inbox() + "/r0-" + std::to_string(round)).c_str()), 0);
    }
    const std::string expected = List({"--no-index", "--json"}).out;
    std::vector<ProgramResult> results(kRuns);
    std::vector<std::thread> runs;
    for (int r = 0; r < kRuns; ++r) runs.emplace_back([&, r] { results[r] = List({"--json"}); });
    for (std::thread& run : runs) run.join();
    for (int r = 0; r < kRuns; ++r) {
      EXPECT_EQ(results[r].status, 0) << "round " << round << ", run " << r;
      EXPECT_EQ(results[r].err, "") << "round " << round << ", run " << r;
      EXPECT_EQ(results[r].out, expected) << "round " << round << ", run " << r;
    }
  }
}

// A cache that cannot be written still gives the listing, from a reading
// of every file, with one remark.
TEST_F(InboxListIndexTest, ACacheThatCannotBeWrittenGivesAFullReadingWithOneRemark) {
  for (int i = 0; i < 30; ++i)
    AddFile("m" + std::to_string(i), Message("", "m@x", "Message " + std::to_string(i), i * 1000));
  struct Case {
    const char* what;
    bool indexBefore;
    bool full;  // else read-only
  };
  const Case kCases[] = {
      {"a read-only cache", false, false},
      {"a read-only cache holding the index", true, false},
      {"a full disk", false, true},
      {"a full disk holding the index", true, true},
  };
  for (const Case& c : kCases) {
    const ScopedTmpfs disk(Folder(), 1 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::vector<std::string> cache = {"XDG_CACHE_HOME=" + disk.Path()};
    if (c.indexBefore) {
      ASSERT_EQ(List({}, cache).err, "") << c.what;
    }
    // New messages give the index something to write.
    AddFile(std::string("new ") + c.what, Message("", "n@x", c.what, 99999));
    if (c.full) {
      const int fd = ::open((disk.Path() + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
      ASSERT_GE(fd, 0);
      const std::string block(4096, 'f');
      while (::write(fd, block.data(), block.size()) > 0) {
      }
      ::close(fd);
    } else {
      ASSERT_TRUE(disk.MakeReadOnly()) << c.what;
    }
    const ProgramResult indexed = List({}, cache);
    EXPECT_EQ(indexed.out, List({"--no-index"}, cache).out) << c.what;
    EXPECT_EQ(indexed.status, 0) << c.what;
    EXPECT_EQ(indexed.err.rfind("inbox-list: cannot keep the index in ", 0), 0u)
        << c.what << ": " << indexed.err;
    EXPECT_EQ(std::count(indexed.err.begin(), indexed.err.end(), '\n'), 1)
        << c.what << ": " << indexed.err;
  }
}

// A query of the texts where the folder cannot have an index of its own
// is answered through one made for that listing alone, which leaves
// nothing behind; where not even that can be made, the listing says that
// the texts were not searched, and fails.
TEST_F(InboxListIndexTest, AQueryOfTheTextsWithoutAnIndexOfItsOwnGoesThroughATemporaryOne) {
  // Texts enough for the temporary index to outgrow SQLite's cache, so
  // that it is written to its file.
  uint32_t seed = 29;
  for (int i = 0; i < 120; ++i) {
    std::string text = "From: m@x\r\n\r\n";
    for (int w = 0; w < 4000; ++w, text.push_back(' '))
      for (int letter = 0; letter < 7; ++letter)
        text.push_back(static_cast<char>('a' + (seed = seed * 1103515245u + 12345u) % 23));
    text += i % 3 == 0 ? "engine\r\n" : "wheel\r\n";
    AddFile("m" + std::to_string(i), Message("", "m@x", "Message " + std::to_string(i), i * 1000),
            "", text);
  }
  const std::vector<std::string> query = {"body:engine"};
  const std::string answer = List(query).out;
  ASSERT_EQ(std::count(answer.begin(), answer.end(), '\n'), 40);
  const ScopedTmpfs disk(Folder(), 1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const int fd = ::open((disk.Path() + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
  const std::string temporary = Folder() + "/temporary";
  ASSERT_EQ(::mkdir(temporary.c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    const char* remark;  // the start of the one line on standard error
    bool answered;
  };
  const Case kCases[] = {
      {"no folder for the index",
       {"XDG_CACHE_HOME=", "HOME=nowhere", "SQLITE_TMPDIR=" + temporary},
       "inbox-list: no folder for the index",
       true},
      {"a full disk for the index",
       {"XDG_CACHE_HOME=" + disk.Path(), "SQLITE_TMPDIR=" + temporary},
       "inbox-list: cannot keep the index in ",
       true},
      {"a full disk for both",
       {"XDG_CACHE_HOME=" + disk.Path(), "SQLITE_TMPDIR=" + disk.Path()},
       "inbox-list: cannot keep the index in ",
       false},
  };
  for (const Case& c : kCases) {
    const ProgramResult listed = List(query, c.environment);
    EXPECT_EQ(listed.err.rfind(c.remark, 0), 0u) << c.what << ": " << listed.err;
    EXPECT_TRUE(FilesIn(temporary).empty()) << c.what;
    if (c.answered) {
      EXPECT_EQ(listed.out, answer) << c.what;
      EXPECT_EQ(listed.status, 0) << c.what;
      EXPECT_EQ(std::count(listed.err.begin(), listed.err.end(), '\n'), 1)
          << c.what << ": " << listed.err;
      continue;
    }
    EXPECT_EQ(listed.out, "") << c.what;
    EXPECT_EQ(listed.status, 1) << c.what;
    EXPECT_NE(listed.err.find("\ninbox-list: " + Inbox() +
                              ": the texts are not searched: no index could be made: "),
              std::string::npos)
        << c.what << ": " << listed.err;
  }
}

}  // namespace

// The index is kept only in a folder of the user's own that no one else
// may write, in files for the user alone; anything else gives the full
// reading with one remark, and nothing is written there.
class IndexFolderTest : public InboxListIndexTest {
 protected:
  std::string Mode(const std::string& path) const {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    char text[8];
    std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return text;
  }
};

TEST_F(IndexFolderTest, OnlyAFolderOfTheUsersAloneKeepsTheIndex) {
  AddFile("a", Message("Ann ", "a@x", "First", 100000));
  AddFile("b", Message("Bob ", "b@x", "Second", 200000));
  const std::string elsewhere = Folder() + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> make;  // the index folder
    const char* refusal;  // the reason in the one remark; null when the index is kept
  };
  const Case kCases[] = {
      {"missing", [](const std::string&) {}, nullptr},
      {"0700", [](const std::string& f) { ::mkdir(f.c_str(), 0700); }, nullptr},
      {"readable by all, 0755", [](const std::string& f) { ::mkdir(f.c_str(), 0755); }, nullptr},
      {"group-writable, 0770",
       [](const std::string& f) { ::mkdir(f.c_str(), 0), ::chmod(f.c_str(), 0770); },
       "writable by other users"},
      {"writable by all, 0777",
       [](const std::string& f) { ::mkdir(f.c_str(), 0), ::chmod(f.c_str(), 0777); },
       "writable by other users"},
      {"sticky and writable by all, 1777",
       [](const std::string& f) { ::mkdir(f.c_str(), 0), ::chmod(f.c_str(), 01777); },
       "writable by other users"},
      {"a symbolic link to a folder of the user's",
       [&](const std::string& f) { ASSERT_EQ(::symlink(elsewhere.c_str(), f.c_str()), 0); },
       "a symbolic link"},
      {"a file", [](const std::string& f) { ::close(::creat(f.c_str(), 0600)); },
       "Not a directory"},
      {"another user's (as root only)",
       [&](const std::string& f) {
         ::mkdir(f.c_str(), 0700);
         if (root) {
           ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
         }
       },
       root ? "not the user's own" : nullptr},
  };
  for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
    const Case& c = kCases[i];
    const std::string cache = Folder() + "/cache-" + std::to_string(i);
    ASSERT_EQ(::mkdir(cache.c_str(), 0755), 0);
    const std::string folder = cache + "/inbox-import";
    c.make(folder);
    const std::vector<std::string> environment = {"XDG_CACHE_HOME=" + cache};
    const ProgramResult indexed = List({}, environment);
    EXPECT_EQ(indexed.out, List({"--no-index"}, environment).out) << c.what;
    EXPECT_EQ(indexed.status, 0) << c.what;
    EXPECT_TRUE(FilesIn(elsewhere).empty()) << c.what;
    if (c.refusal == nullptr) {
      EXPECT_EQ(indexed.err, "") << c.what;
      const std::vector<std::string> files = FilesIn(folder, "index-");
      ASSERT_FALSE(files.empty()) << c.what;
      // The database and the logs SQLite keeps beside it.
      for (const std::string& file : files) EXPECT_EQ(Mode(file), "0600") << c.what << ": " << file;
      continue;
    }
    EXPECT_EQ(indexed.err, "inbox-list: cannot keep the index in " + folder + ": " + c.refusal +
                               "; reading every file\n")
        << c.what;
    EXPECT_TRUE(FilesIn(folder, "index-").empty()) << c.what;
  }
}

TEST_F(IndexFolderTest, TheIndexFileIsTheUsersAloneAndNoLinkIsFollowed) {
  AddFile("a", Message("Ann ", "a@x", "First", 100000));
  ASSERT_EQ(List({}).err, "");
  const std::vector<std::string> files = IndexFiles();
  ASSERT_FALSE(files.empty());
  const std::string index = files.front().substr(0, files.front().find(".sqlite") + 7);
  // An index made open to all, by an earlier version: the user's alone again.
  ASSERT_EQ(::chmod(index.c_str(), 0644), 0);
  EXPECT_EQ(List({}).err, "");
  EXPECT_EQ(Mode(index), "0600");
  // A link in its place, to a file of the user's: refused, not written through.
  const std::string target = Folder() + "/target";
  ::close(::creat(target.c_str(), 0644));
  MessageIndex::Discard(index);
  ASSERT_EQ(::symlink(target.c_str(), index.c_str()), 0);
  const ProgramResult linked = List({});
  EXPECT_EQ(linked.out, List({"--no-index"}).out);
  EXPECT_EQ(linked.err, "inbox-list: cannot keep the index in " + index +
                            ": a symbolic link; reading every file\n");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(Mode(target), "0644");
}
