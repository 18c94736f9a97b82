// SPDX-License-Identifier: MIT
// inbox-list: the messages of mail folders, one line each (or one JSON
// object each), in time order, as a mail program lists a folder.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/DisplayText.h"
#include "index/IndexLocation.h"
#include "list/ListOptions.h"
#include "list/Listing.h"
#include "platform/linux/DefaultBootFolder.h"

namespace {

// Exit status for a run that falls short: no folder to list, a failed write of the output, or a
// listing whose AllRead() is false. Option parsing supplies its own status.
constexpr int kSomethingUnread = 1;
constexpr size_t kFallbackColumns = 80;

size_t TerminalColumns() {
  struct winsize size;
  // A terminal that does not know its size reports 0 columns, so success alone is not enough.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  const char* columns = getenv("COLUMNS");
  // atol gives 0 for text without a leading number, so "wide", "0" and "-5" all end at the
  // fallback of 80.
  if (columns != nullptr && std::atol(columns) > 0) return static_cast<size_t>(std::atol(columns));
  return kFallbackColumns;
}

// Zero lifts the limit, a positive option is taken as it is, and a negative one leaves the choice
// to the output: -1 into a pipe gives no limit.
size_t LineWidth(long option, bool terminal) {
  if (option == 0) return kNoColumnLimit;
  if (option > 0) return static_cast<size_t>(option);
  return terminal ? TerminalColumns() : kNoColumnLimit;
}

// The folders to list: those given, or the inbox of the boot folder.
bool FoldersToList(const ListOptions& options, std::vector<std::string>* folders) {
  if (!options.folders.empty()) {
    *folders = options.folders;
    return true;
  }
  const std::string boot = options.bootFolder.empty() ? DefaultBootFolder() : options.bootFolder;
  if (boot.empty()) return false;
  folders->push_back(InboxFolderIn(boot));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ListOptions options;
  if (const Parsed parsed = ParseListOptions(argc, argv, &options); parsed.ExitNow())
    return parsed.ExitStatus();
  std::vector<std::string> folders;
  if (!FoldersToList(options, &folders)) {
    fputs("inbox-list: no boot folder: set HOME or use --boot\n", stderr);
    return kSomethingUnread;
  }

  if (!options.noIndex) {
    options.indexFolder = DefaultIndexFolder();
    if (options.indexFolder.empty())
      fputs(
          "inbox-list: no folder for the index (set XDG_CACHE_HOME or HOME); reading every file\n",
          stderr);
  }

  UseUtf8CharacterTables();
  tzset();
  const bool terminal = isatty(STDOUT_FILENO) != 0;
  // Static because stdout still uses the buffer when it is flushed at exit, after main has
  // returned. setvbuf must come before the first output to stdout.
  static char outputBuffer[1 << 16];
  if (!terminal) setvbuf(stdout, outputBuffer, _IOFBF, sizeof(outputBuffer));

  Listing listing(options, stderr);
  for (const std::string& folder : folders) listing.AddFolder(folder);
  listing.Print(stdout, LineWidth(options.width, terminal), terminal && !options.json);
  // The flush brings out errors still hidden in the buffer; ferror remembers a write that failed
  // earlier, during Print.
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "inbox-list: cannot write the listing: %s\n", std::strerror(errno));
    return kSomethingUnread;
  }
  return listing.AllRead() ? 0 : kSomethingUnread;
}
