/*
 * Runs programs one at a time and measures their time, processor use and peak memory, with helpers
 * for the folders and files a benchmark needs. RunWithLauncher splits the process in two: the
 * child runs the benchmark body, while the parent stays small and does the launching. RunProgram,
 * called in the body, sends a length and then that many bytes through one pipe; Launch forks, the
 * new child reads the bytes and becomes the program, and a Reply returns through the other pipe.
 * Requests and replies must alternate strictly, since nothing in them says which belongs to which.
 */
#include "Harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "SidecarLayout.h"

namespace harness {
namespace {

// The monotonic clock does not jump when the system time is set, so differences are true
// durations.
double Now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(const struct timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// The two ends the body talks to the launcher through.
int requestFd = -1;
// Both stay -1 until RunWithLauncher sets them in the body's process; before that RunProgram fails
// without touching a pipe.
int replyFd = -1;

// Crosses the pipe as raw bytes, which works because both ends are forks of one program and share
// its layout. The measurements count only when `ran` is true.
struct Reply {
  bool ran;
  int status;
  double seconds;
  double cpuSeconds;
  long peakKiB;
};

bool ReadFully(int fd, void* buffer, size_t length) {
  char* bytes = static_cast<char*>(buffer);
  while (length > 0) {
    const ssize_t n = read(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    // End of file counts as failure too; this is how the launcher learns that the body has gone.
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteFully(int fd, const void* buffer, size_t length) {
  const char* bytes = static_cast<const char*>(buffer);
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// In the forked child: takes the request (the error log, then the
// arguments, each ended by a NUL) and becomes the program.
[[noreturn]] void BecomeProgram(int requests, size_t length) {
  std::vector<char> request(length);
  if (!ReadFully(requests, request.data(), length)) _exit(127);
  std::vector<char*> args;
  // For "log\0prog\0-x\0" the strings start at 0, 4 and 9, and 12 ends the loop. The pointers lead
  // into `request`, which must therefore live until execv.
  for (size_t at = 0; at < length; at += std::strlen(&request[at]) + 1)
    args.push_back(&request[at]);
  const char* errorLog = args.front();
  args.erase(args.begin());
  args.push_back(nullptr);
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int errors = open(errorLog, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (input < 0 || output < 0 || errors < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
      dup2(errors, 2) < 0)
    _exit(127);
  // Ignored signals stay ignored across exec, and the launcher ignores these four, so the program
  // would otherwise inherit that.
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(number, SIG_DFL);
  execv(args[0], args.data());
  _exit(127);
}

// Forks the program that the request names and measures it. The request
// is read in the child, so that this process never grows.
Reply Launch(int requests, size_t length) {
  Reply reply{};
  // Taken before the fork, so the time includes forking, reading the request and starting the
  // program.
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) {
    // The request must still be taken off the pipe.
    std::vector<char> skipped(length);
    // Left in the pipe, these bytes would be read as the length of the next request.
    ReadFully(requests, skipped.data(), length);
    return reply;
  }
  if (child == 0) BecomeProgram(requests, length);
  int status = 0;
  struct rusage usage;
  pid_t waited;
  do {
    waited = wait4(child, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  reply.seconds = Now() - start;
  if (waited < 0) return reply;
  reply.ran = true;
  reply.status = status;
  reply.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  // Linux counts this in KiB and carries the peak across exec, so a large forking process would
  // raise the figure for every program.
  reply.peakKiB = usage.ru_maxrss;
  return reply;
}

}  // namespace

int RunWithLauncher(int (*body)(void* context), void* context) {
  int requests[2];
  int replies[2];
  if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0) {
    perror("pipe");
    return 1;
  }
  // Output still buffered at the fork would be written twice, once by each process.
  fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 1;
  }
  if (child == 0) {
    close(requests[0]);
    close(replies[1]);
    requestFd = requests[1];
    replyFd = replies[0];
    // Exits here so that the body's process never returns into the caller, whose cleanup belongs
    // to the parent.
    exit(body(context));
  }
  // While the launcher held this end open, its read would never see the end of file after the body
  // exits.
  close(requests[1]);
  close(replies[0]);
  // Interrupting the benchmark stops the programs and the body; this
  // process lives on to let the caller clean up, also when the body is no
  // longer there to take a reply.
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(number, SIG_IGN);
  uint64_t length = 0;
  while (ReadFully(requests[0], &length, sizeof(length))) {
    Reply reply = Launch(requests[0], static_cast<size_t>(length));
    if (!WriteFully(replies[1], &reply, sizeof(reply))) break;
  }
  close(requests[0]);
  close(replies[1]);
  int status = 0;
  if (waitpid(child, &status, 0) < 0) return 1;
  if (WIFSIGNALED(status)) {
    fprintf(stderr, "run-benchmark: stopped by signal %d\n", WTERMSIG(status));
    return 1;
  }
  return WEXITSTATUS(status);
}

Run RunProgram(const std::vector<std::string>& argv, const std::string& errorLog) {
  Run run;
  std::string request = errorLog;
  request.push_back('\0');
  for (const std::string& arg : argv) {
    request += arg;
    request.push_back('\0');
  }
  const uint64_t length = request.size();
  Reply reply;
  // The length goes first because the launcher needs it to know how much to read, or to skip if it
  // cannot fork.
  if (requestFd < 0 || !WriteFully(requestFd, &length, sizeof(length)) ||
      !WriteFully(requestFd, request.data(), request.size()) ||
      !ReadFully(replyFd, &reply, sizeof(reply))) {
    run.failure = "the launcher is gone";
    return run;
  }
  if (!reply.ran) {
    run.failure = "cannot start " + argv[0];
    return run;
  }
  run.seconds = reply.seconds;
  run.cpuSeconds = reply.cpuSeconds;
  run.peakKiB = reply.peakKiB;
  const int status = reply.status;
  // A program that could not be executed also arrives here, as exit status 127, because the fork
  // itself succeeded.
  run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!run.succeeded) {
    run.failure =
        argv[0] + (WIFEXITED(status) ? " exited with " + std::to_string(WEXITSTATUS(status))
                                     : " was killed by signal " + std::to_string(WTERMSIG(status)));
  }
  return run;
}

std::string MakeTemporaryFolder(const std::string& prefix, std::string* error) {
  const char* base = getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X's in place, so `pattern` then holds the real path.
  if (mkdtemp(&pattern[0]) == nullptr) {
    *error = ErrnoText("mkdtemp " + pattern);
    return "";
  }
  return pattern;
}

bool MakeFolder(const std::string& path, std::string* error) {
  if (mkdir(path.c_str(), 0755) == 0) return true;
  *error = ErrnoText("mkdir " + path);
  return false;
}

void RemoveTree(const std::string& path) {
  // FTW_DEPTH visits contents before their folder, which must be empty to be removed, and FTW_PHYS
  // keeps links from being followed. Returning 0 carries on after an item that cannot be removed.
  nftw(
      path.c_str(),
      [](const char* item, const struct stat*, int, struct FTW*) {
        remove(item);
        return 0;
      },
      64, FTW_DEPTH | FTW_PHYS);
}

long CountEntries(const std::string& folder) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return -1;
  long count = 0;
  while (struct dirent* item = readdir(listing)) {
    if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0 &&
        std::strcmp(item->d_name, kSidecarFolderName) != 0)
      ++count;
  }
  closedir(listing);
  return count;
}

bool WriteList(const std::string& path, const std::vector<std::string>& paths, std::string* error) {
  FILE* list = fopen(path.c_str(), "w");
  if (list == nullptr) {
    *error = ErrnoText("cannot write " + path);
    return false;
  }
  for (const std::string& item : paths) fprintf(list, "%s\n", item.c_str());
  // The list is buffered, so a full disk may show up only when fclose writes out the rest.
  if (fclose(list) != 0) {
    *error = ErrnoText("cannot write " + path);
    return false;
  }
  return true;
}

unsigned long long ReadAll(const std::vector<std::string>& paths) {
  static char buffer[1 << 16];
  unsigned long long total = 0;
  for (const std::string& path : paths) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0) total += static_cast<size_t>(n);
    close(fd);
  }
  return total;
}

void SyncFileSystem(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Flushes the whole file system that holds the folder, not just the folder.
  syncfs(fd);
  close(fd);
}

std::string FileSystemName(const std::string& path) {
  struct statfs info;
  if (statfs(path.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:
      return "ext4";
    case TMPFS_MAGIC:
      return "tmpfs";
    case BTRFS_SUPER_MAGIC:
      return "btrfs";
    case XFS_SUPER_MAGIC:
      return "xfs";
    case OVERLAYFS_SUPER_MAGIC:
      return "overlayfs";
    default: {
      char number[32];
      snprintf(number, sizeof(number), "0x%lx", static_cast<unsigned long>(info.f_type));
      return number;
    }
  }
}

}  // namespace harness
