// Helpers shared by the tests: a fresh folder per test, the trace captured
// from standard output, files written and read whole, and the converter's
// stages opened up for the tests that check one stage at a time.
#ifndef TESTS_TEST_SUPPORT_H
#define TESTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Folders.h"
#include "MailConverter.h"

// A test that works in a folder of its own, made with mkdtemp and removed
// with everything in it afterwards. The boot volume is set to Boot(), with
// an empty inbox, and unset again at the end.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::string& Folder() const { return folder_; }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  std::string Boot() const { return folder_ + "/boot"; }
  std::string Inbox() const { return InboxOf(Boot()); }
  // Writes `bytes` to the file `name` in the folder; returns its path.
  std::string WriteFile(const std::string& name, const std::string& bytes) const;
  // The names in the inbox, sorted, hidden ones (the sidecar) left out.
  std::vector<std::string> InboxNames() const;

 private:
  std::string folder_;
};

// Everything written to standard output (through stdio or straight to
// descriptor 1) while it lives goes to a file; Finish() returns it.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  std::string Finish();

 private:
  int savedFd_ = -1;
  std::string path_;
  bool finished_ = false;
};

// The stages of the converter, callable one by one.
class ConverterProbe : public MailConverter {
 public:
  using MailConverter::AddStrAttr;
  using MailConverter::CreateInboxFile;
  using MailConverter::DeriveFields;
  using MailConverter::ExtractAttribute;
  using MailConverter::ExtractHeaderFields;
  using MailConverter::FinishInboxFile;
  using MailConverter::GetDateValue;
  using MailConverter::LoadMessageText;
  using MailConverter::PublishInboxFile;
  using MailConverter::WriteMailAttributes;
};

// What one stage printed; the converter's own "Started" and "Finished"
// lines are cut off (and left in when they are not where they belong, so
// it shows).
std::string StageTrace(const std::function<void(ConverterProbe&)>& stage);

// The trace of one converter run over the files, in the order given, as
// one selection, in this process.
std::string ConvertFiles(const std::vector<std::string>& paths);

// How many times `part` occurs in `text`, overlaps counted.
size_t CountOf(const std::string& text, const std::string& part);

// Whether anything stands at the path (a dangling link included).
bool PathExists(const std::string& path);

// Sets TZ for the test's lifetime and restores it after.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();

 private:
  bool hadZone_ = false;
  std::string savedZone_;
};

std::string ReadFile(const std::string& path);

// The attributes of a file read straight from its extended attributes,
// without the platform layer: name (without "user.") to stored bytes
// (type code first).
std::map<std::string, std::string> RawExtendedAttributes(const std::string& path);

// One attribute read straight from the extended attributes as
// RawExtendedAttributes gives it, or "(none)" when the file has none of
// that name.
std::string RawAttribute(const std::string& path, const std::string& name);

// The type code and bytes of one stored value as the layer lays it out.
std::string StoredValue(const char typeCode[5], const std::string& bytes);
// A text attribute as it is stored: its type code, its bytes and a NUL.
std::string Text(const std::string& value);
// The 4 bytes of a number in the machine's order.
std::string Int32Bytes(int32_t value);

// Runs a program with arguments, optional standard input; returns its exit
// status and fills what it printed on each stream.
struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};
ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& input = "",
                         const std::vector<std::string>& environment = {});

// The bytes and modification time of a file, for checking it is unchanged.
struct FileSnapshot {
  std::string bytes;
  long long modifiedNanoseconds = 0;
  bool operator==(const FileSnapshot& other) const {
    return bytes == other.bytes && modifiedNanoseconds == other.modifiedNanoseconds;
  }
};
FileSnapshot SnapshotOf(const std::string& path);

// A file system mounted for the scope's lifetime, for staging a full
// disk, a read-only one, or one without extended attributes. Mounting
// needs root (or a user namespace); Mounted() tells whether it worked.
class ScopedMount {
 public:
  // A file system of `type` ("tmpfs", "ramfs") with the mount options, on
  // the existing folder `path`.
  ScopedMount(const std::string& path, const char* type, const std::string& options);
  ~ScopedMount();
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Path() const { return path_; }
  // Remounts it read-only; false when that fails.
  bool MakeReadOnly() const;

 protected:
  // Makes the folder "tmpfs" in `parent` to mount on; returns its path.
  static std::string NewFolder(const std::string& parent);
  // Whether the folder was made for the mount, and is removed with it.
  bool ownsFolder_ = false;

 private:
  std::string path_;
  bool mounted_ = false;
};

// A tmpfs of `bytes` bytes on a new folder inside `parent`.
class ScopedTmpfs : public ScopedMount {
 public:
  // `moreOptions` are added to the mount options ("nr_inodes=64").
  ScopedTmpfs(const std::string& parent, size_t bytes, const std::string& moreOptions = "");
};

#endif  // TESTS_TEST_SUPPORT_H
