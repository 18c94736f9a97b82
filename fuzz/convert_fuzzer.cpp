// SPDX-License-Identifier: MIT
// Fuzzes the whole conversion of one message. Each input is written to a
// source file, which is selected twice and converted as the file manager
// would have the converter do it: loading, header values, date, derived
// values, the inbox file with its attributes, type and text. The inbox is
// then held against what the source promises (ExpectedMail.h) and the
// source is checked unchanged. Then the inbox files are deleted by hand,
// and a message with only the same From and Date, which takes the first
// one's name, is converted and checked: it must not inherit anything the
// deleted file left beside it. Last the inbox is emptied for the next input.
//
// Everything happens in one folder made at start-up, which stands for the
// boot volume; the trace goes to /dev/null and the time zone is UTC. The
// folder is removed at exit, and left for a look when a check fails.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "add-on/MailConverter.h"
#include "fuzz/ExpectedMail.h"
#include "fuzz/InboxCheck.h"
#include "platform/Entry.h"
#include "platform/Message.h"
#include "platform/linux/BootVolume.h"

namespace {

// The same file selected this many times: the second conversion finds the
// first one's name taken and must count the time on.
const int kCopies = 2;

struct Places {
  std::string folder;  // made with mkdtemp, removed at exit
  std::string source;
  std::string successor;  // the message that takes a deleted one's name
  std::string inbox;
};

Places gPlaces;

[[noreturn]] void Die(const char* what, const std::string& path) {
  fprintf(stderr, "convert_fuzzer: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
  abort();
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void RemoveFolder() {
  if (!gPlaces.folder.empty()) ::nftw(gPlaces.folder.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

void MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0) Die("cannot make", path);
}

void SetUp() {
  const char* base = getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/inbox-import-fuzz-XXXXXX";
  if (::mkdtemp(&pattern[0]) == nullptr) Die("cannot make", pattern);
  gPlaces.folder = pattern;
  std::atexit(RemoveFolder);
  const std::string boot = pattern + "/boot";
  for (const std::string& path :
       {boot, boot + "/home", boot + "/home/mail", boot + "/home/mail/in"})
    MakeFolder(path);
  gPlaces.inbox = boot + "/home/mail/in";
  gPlaces.source = pattern + "/message.eml";
  gPlaces.successor = pattern + "/successor.eml";
  if (SetBootVolume(boot.c_str()) != B_OK) Die("cannot use as boot volume", boot);

  setenv("TZ", "UTC", 1);
  tzset();
  // The trace would only slow the run down; libFuzzer reports on stderr.
  fflush(stdout);
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0 || ::dup2(devNull, STDOUT_FILENO) < 0) Die("cannot open", "/dev/null");
  ::close(devNull);
}

struct timespec WriteSource(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Die("cannot write", path);
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) Die("cannot write", path);
    done += static_cast<size_t>(n);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) Die("cannot stat", path);
  ::close(fd);
  return st.st_mtim;
}

// The file selected `copies` times in one message to the converter.
void Convert(const std::string& path, int copies) {
  BMessage message(B_REFS_RECEIVED);
  const entry_ref ref(path.c_str());
  for (int i = 0; i < copies; ++i) message.AddRef("refs", &ref);
  {
    MailConverter converter;
    converter.RefsReceived(&message);
  }
  fflush(stdout);
}

// The source is only ever read: same bytes, same modification time.
void CheckSourceUnchanged(const uint8_t* data, size_t size, const struct timespec& modified) {
  struct stat st;
  if (::lstat(gPlaces.source.c_str(), &st) != 0) Die("source gone:", gPlaces.source);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  const int fd = ::open(gPlaces.source.c_str(), O_RDONLY | O_CLOEXEC);
  const bool same = fd >= 0 && ::read(fd, &bytes[0], bytes.size()) == st.st_size &&
                    bytes.size() == size && std::memcmp(bytes.data(), data, size) == 0 &&
                    st.st_mtim.tv_sec == modified.tv_sec && st.st_mtim.tv_nsec == modified.tv_nsec;
  if (fd >= 0) ::close(fd);
  if (!same) {
    fprintf(stderr, "\nconvert_fuzzer: the conversion changed its source\n");
    abort();
  }
}

// The inbox as the model says it must be, or the first broken promise on
// standard error and an abort.
void ExpectInbox(const ExpectedMail& mail, int copies) {
  const std::string broken = CheckInbox(gPlaces.inbox, mail, copies);
  if (broken.empty()) return;
  fprintf(stderr, "\nconvert_fuzzer: %s\n", broken.c_str());
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  SetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const struct timespec modified = WriteSource(gPlaces.source, data, size);
  Convert(gPlaces.source, kCopies);
  CheckSourceUnchanged(data, size, modified);
  const ExpectedMail mail = ExpectMail(data, size);
  ExpectInbox(mail, kCopies);

  RemoveInboxFiles(gPlaces.inbox);
  const std::string successor = "From: " + mail.from + "\r\nDate: " + mail.date + "\r\n\r\n";
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(successor.data());
  WriteSource(gPlaces.successor, bytes, successor.size());
  Convert(gPlaces.successor, 1);
  ExpectInbox(ExpectMail(bytes, successor.size()), 1);

  EmptyFolder(gPlaces.inbox);
  return 0;
}
