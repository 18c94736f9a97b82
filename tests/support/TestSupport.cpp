/*
 * Gives tests a folder and boot volume of their own, runs conversions inside the process or in a
 * child, and reads back what they left. StageTrace and ConvertFiles send descriptor 1 to a
 * temporary file while a converter works, then return the text; RunProgram collects a child's
 * streams through files too. The raw attribute functions read extended attributes from the file
 * system, and StoredValue builds the bytes to hold them against. Standard output, TZ and the boot
 * volume belong to the whole process, so captures and zone scopes must end in the reverse order of
 * their start.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "BootVolume.h"
#include "Entry.h"
#include "Folders.h"
#include "Message.h"

extern char** environ;

namespace {

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Contents go before their folder, and links are removed without being followed. RemoveOne returns
// non-zero on a failure, which ends the walk there.
void RemoveTree(const std::string& path) {
  ::nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempTemplate() {
  const char* base = getenv("TMPDIR");
  return std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
         "/inbox-import-test-XXXXXX";
}

}  // namespace

// A failed ASSERT leaves at once, with folder_ still empty if mkdtemp failed.
void TempFolderTest::SetUp() {
  std::string pattern = TempTemplate();
  ASSERT_NE(::mkdtemp(&pattern[0]), nullptr) << std::strerror(errno);
  folder_ = pattern;
  ASSERT_TRUE(UseNewBootVolume(Boot()));
}

void TempFolderTest::TearDown() {
  // The boot volume is pointed at a path that shouldn't exist before the folder goes, so later
  // code can't keep using the removed one.
  SetBootVolume("/nonexistent-boot-volume-of-a-finished-test");
  if (!folder_.empty()) RemoveTree(folder_);
}

std::string TempFolderTest::WriteFile(const std::string& name, const std::string& bytes) const {
  const std::string path = PathOf(name);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  EXPECT_TRUE(out.good()) << path;
  return path;
}

std::vector<std::string> TempFolderTest::InboxNames() const { return FolderEntries(Inbox()); }

StdoutCapture::StdoutCapture() {
  std::string pattern = TempTemplate();
  // Text already buffered must go to the real output before the descriptor is switched, or it
  // would end up in the capture.
  fflush(stdout);
  const int fd = ::mkstemp(&pattern[0]);
  path_ = pattern;
  savedFd_ = ::dup(STDOUT_FILENO);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
}

StdoutCapture::~StdoutCapture() { Finish(); }

// Only the first call returns the text; later ones give "", which lets the destructor call it
// after an explicit Finish.
std::string StdoutCapture::Finish() {
  if (finished_) return "";
  finished_ = true;
  // The buffer is emptied while descriptor 1 still leads to the file; after the switch back, the
  // last text would go to the real output.
  fflush(stdout);
  ::dup2(savedFd_, STDOUT_FILENO);
  ::close(savedFd_);
  std::string text = ReadFile(path_);
  ::unlink(path_.c_str());
  return text;
}

std::string StageTrace(const std::function<void(ConverterProbe&)>& stage) {
  StdoutCapture capture;
  {
    // The inner block destroys the probe before Finish, so anything printed on destruction is
    // still captured.
    ConverterProbe probe;
    stage(probe);
  }
  const std::string trace = capture.Finish();
  const std::string start = "Started\n", finish = "Finished\n";
  // The length test comes first so that the two markers can't overlap and the subtraction below
  // can't wrap: they take 8 and 9 bytes, so a trace of 20 leaves 3. Otherwise the whole trace is
  // returned with a note, which shows up in the test's comparison.
  if (trace.size() < start.size() + finish.size() || trace.compare(0, start.size(), start) != 0 ||
      trace.compare(trace.size() - finish.size(), finish.size(), finish) != 0)
    return "unexpected converter lines: " + trace;
  return trace.substr(start.size(), trace.size() - start.size() - finish.size());
}

// The files go in one selection, in the order given. The output is returned whole, without the
// trimming StageTrace does.
std::string ConvertFiles(const std::vector<std::string>& paths) {
  BMessage selection(B_REFS_RECEIVED);
  for (const std::string& path : paths) {
    const entry_ref ref(path.c_str());
    selection.AddRef("refs", &ref);
  }
  StdoutCapture capture;
  {
    MailConverter converter;
    converter.RefsReceived(&selection);
  }
  return capture.Finish();
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Moving on by one counts overlapping matches too: "aa" is found twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// lstat looks at the link itself, so a link with a missing target still exists.
bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  if (const char* old = getenv("TZ")) {
    hadZone_ = true;
    savedZone_ = old;
  }
  setenv("TZ", zone, 1);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (hadZone_)
    setenv("TZ", savedZone_.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// A file that can't be opened reads as "", just like an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> RawExtendedAttributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  // The first call only asks for the size; zero or an error gives an empty map.
  ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return attributes;
  std::string names(static_cast<size_t>(size), '\0');
  size = ::listxattr(path.c_str(), &names[0], names.size());
  // The names lie one after another, each closed by a NUL: "user.a" and "user.bc" start at 0 and
  // 7, and the list ends at 15.
  for (size_t at = 0; size > 0 && at < static_cast<size_t>(size);) {
    const std::string name(names.c_str() + at);
    at += name.size() + 1;
    // Only the user namespace is kept, and its prefix is cut from the key. An attribute with an
    // empty value still gets an entry.
    if (name.compare(0, 5, "user.") != 0) continue;
    ssize_t length = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    std::string value(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) ::getxattr(path.c_str(), name.c_str(), &value[0], value.size());
    attributes[name.substr(5)] = value;
  }
  return attributes;
}

// "(none)" tells a missing attribute from one with an empty value.
std::string RawAttribute(const std::string& path, const std::string& name) {
  const std::map<std::string, std::string> attributes = RawExtendedAttributes(path);
  const auto found = attributes.find(name);
  return found == attributes.end() ? "(none)" : found->second;
}

std::string StoredValue(const char typeCode[5], const std::string& bytes) {
  return std::string(typeCode, 4) + bytes;
}

// The closing NUL is part of the stored value, so "Hi" makes 4 + 2 + 1 = 7 bytes.
std::string Text(const std::string& value) { return StoredValue("CSTR", value + '\0'); }

// The bytes are in the machine's order and carry no type code; StoredValue can add one.
std::string Int32Bytes(int32_t value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Extra variables replace inherited ones of the same name, and a child that never starts leaves
// status at -1.
ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& input,
                         const std::vector<std::string>& environment) {
  ProgramResult result;
  std::string pattern = TempTemplate();
  if (::mkdtemp(&pattern[0]) == nullptr) return result;
  const std::string inPath = pattern + "/in", outPath = pattern + "/out",
                    errPath = pattern + "/err";
  { std::ofstream(inPath, std::ios::binary) << input; }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);

  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    const std::string key = entry.substr(0, entry.find('='));
    const bool overridden =
        std::any_of(environment.begin(), environment.end(), [&key](const std::string& extra) {
          return extra.compare(0, key.size() + 1, key + "=") == 0;
        });
    if (!overridden) variables.push_back(entry);
  }
  variables.insert(variables.end(), environment.begin(), environment.end());
  std::vector<char*> argv, envp;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  pid_t child;
  fflush(stdout);
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  RemoveTree(pattern);
  return result;
}

// The modification time is kept too, so a rewrite with the same bytes can be noticed.
FileSnapshot SnapshotOf(const std::string& path) {
  FileSnapshot snapshot;
  snapshot.bytes = ReadFile(path);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0)
    snapshot.modifiedNanoseconds =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return snapshot;
}

ScopedMount::ScopedMount(const std::string& path, const char* type, const std::string& options)
    : path_(path) {
  mounted_ = ::mount(type, path.c_str(), type, 0, options.c_str()) == 0;
}

ScopedMount::~ScopedMount() {
  // MNT_DETACH takes the mount out of the tree even while files on it are open, which frees the
  // folder for rmdir.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  // A folder made for the mount goes with it, so that the next scope in
  // the same parent can mount again.
  if (ownsFolder_) ::rmdir(path_.c_str());
}

bool ScopedMount::MakeReadOnly() const {
  return mounted_ && ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// It is static because ScopedTmpfs calls it before its base class is constructed. A folder that
// already exists is used as it is.
std::string ScopedMount::NewFolder(const std::string& parent) {
  const std::string path = parent + "/tmpfs";
  ::mkdir(path.c_str(), 0755);
  return path;
}

// With 65536 bytes and "nr_inodes=64" the options read "size=65536,nr_inodes=64".
ScopedTmpfs::ScopedTmpfs(const std::string& parent, size_t bytes, const std::string& moreOptions)
    : ScopedMount(
          NewFolder(parent), "tmpfs",
          "size=" + std::to_string(bytes) + (moreOptions.empty() ? "" : "," + moreOptions)) {
  ownsFolder_ = true;
}
