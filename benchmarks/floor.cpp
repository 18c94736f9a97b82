// SPDX-License-Identifier: MIT
// floor-import [--trace] INBOX LIST: the least a conversion of each
// listed message into the folder INBOX can cost in system calls. For every
// file: read it whole, create an unnamed file in the inbox, write each mail
// attribute the converter would store and the file type with one call each
// through its descriptor, write the text, and give the file its inbox name
// with one link, which fails when the name is taken (the next name is then
// tried). A message so never shows under its name before it is whole. The
// values are picked from the header block only, so that the attributes are
// as long as the converter's; no other work is done.
//
// With --trace it also writes to standard output what the converter's
// trace must write at the least: the text once, and for each string
// attribute its name before and "written" after, each flushed.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Die(const std::string& what) {
  fprintf(stderr, "floor-import: %s: %s\n", what.c_str(), std::strerror(errno));
  _exit(1);
}

std::string ReadWhole(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die(std::string("cannot open ") + path);
  struct stat st;
  if (::fstat(fd, &st) != 0) Die(std::string("cannot stat ") + path);
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(fd, &text[done], text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  text.resize(done);
  ::close(fd);
  return text;
}

// The value of the first header line of the header block that starts with
// `name` (letter case ignored), up to its carriage return.
std::string_view HeaderValue(std::string_view header, std::string_view name) {
  for (size_t at = 0; at < header.size();) {
    const size_t end = std::min(header.find('\r', at), header.size());
    const std::string_view line = header.substr(at, end - at);
    if (line.size() >= name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0)
      return line.substr(name.size());
    at = end + 2;
  }
  return {};
}

void SetAttr(int fd, const char* name, const char* type, const void* bytes, size_t length) {
  std::string value(type, 4);
  value.append(static_cast<const char*>(bytes), length);
  if (::fsetxattr(fd, name, value.data(), value.size(), 0) != 0)
    Die(std::string("cannot write ") + name);
}

// Set once from the command line.
bool traced = false;

void Trace(std::string_view text) {
  if (traced && ::write(1, text.data(), text.size()) < 0) Die("cannot write the trace");
}

// A string attribute with its NUL, stored only when not empty, as the
// converter does.
void SetString(int fd, const char* name, std::string_view text) {
  if (text.empty()) return;
  const std::string value(text);
  Trace(std::string(name + 5) + ": ");  // without "user."
  SetAttr(fd, name, "CSTR", value.c_str(), value.size() + 1);
  Trace("written\n");
}

void SetNumber(int fd, const char* name, const char* type, int32_t number) {
  SetAttr(fd, name, type, &number, sizeof(number));
}

void WriteAttributes(int fd, const std::string& text) {
  const std::string_view header(text.data(), std::min(text.find("\r\n\r\n"), text.size()));
  const std::string_view from = HeaderValue(header, "From: ");
  const std::string_view name = from.substr(0, std::min(from.find('<'), from.size()));
  std::string_view reply = HeaderValue(header, "Reply-To: ");
  if (reply.empty()) reply = from.substr(std::min(from.find('<'), from.size()));
  SetString(fd, "user.MAIL:name", name.empty() ? from : name);
  SetString(fd, "user.MAIL:subject", HeaderValue(header, "Subject: "));
  SetString(fd, "user.MAIL:to", HeaderValue(header, "To: "));
  SetString(fd, "user.MAIL:cc", HeaderValue(header, "Cc: "));
  SetString(fd, "user.MAIL:from", from);
  SetString(fd, "user.MAIL:reply", reply);
  SetString(fd, "user.MAIL:status", "New");
  SetString(fd, "user.MAIL:priority", HeaderValue(header, "Priority: "));
  SetNumber(fd, "user.MAIL:when", "TIME", 947581500);
  SetNumber(fd, "user.MAIL:content_length", "LONG", static_cast<int32_t>(text.size()));
  SetNumber(fd, "user.MAIL:header_length", "LONG", static_cast<int32_t>(header.size()));
  SetNumber(fd, "user.MAIL:has_attachment", "LONG", 0);
  SetString(fd, "user.MAIL:message-id", HeaderValue(header, "Message-Id: "));
  SetString(fd, "user.MAIL:mime", HeaderValue(header, "Mime-Version: "));
  static const char kType[] = "text/x-email";
  SetAttr(fd, "user.BEOS:TYPE", "MIMS", kType, sizeof(kType));
}

// The whole text through `fd`.
void WriteText(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Die("cannot write a message");
    done += static_cast<size_t>(n);
  }
}

// Gives the unnamed file `fd` the first free name of the sequence. The
// link through /proc needs no privilege (linkat's AT_EMPTY_PATH does) and
// fails with EEXIST on a taken name, as an exclusive create would.
void GiveName(int inbox, int fd, uint64_t* sequence) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (;;) {
    const std::string name = "msg_" + std::to_string((*sequence)++);
    if (::linkat(AT_FDCWD, self.c_str(), inbox, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
    if (errno != EEXIST) Die("cannot link " + name);
  }
}

void Convert(int inbox, const char* path, uint64_t* sequence) {
  const std::string text = ReadWhole(path);
  Trace(text);
  const int fd = ::openat(inbox, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) Die("cannot create an unnamed file in the inbox");
  WriteAttributes(fd, text);
  WriteText(fd, text);
  GiveName(inbox, fd, sequence);
  if (::close(fd) != 0) Die("cannot close a message");
}

}  // namespace

int main(int argc, char** argv) {
  traced = argc == 4 && std::strcmp(argv[1], "--trace") == 0;
  if (argc != 3 + traced) {
    fprintf(stderr, "usage: floor-import [--trace] INBOX LIST\n");
    return 2;
  }
  const char* inboxPath = argv[1 + traced];
  const int inbox = ::open(inboxPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (inbox < 0) Die(std::string("cannot open ") + inboxPath);
  const std::string list = ReadWhole(argv[2 + traced]);
  uint64_t sequence = 0;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) Convert(inbox, std::string(list, at, end - at).c_str(), &sequence);
    at = end + 1;
  }
  return 0;
}
