// The command line of the host program.
#ifndef HOST_HOST_OPTIONS_H
#define HOST_HOST_OPTIONS_H

#include <string>
#include <vector>

struct HostOptions {
  std::string bootFolder;              // empty: the default under the user's data folder
  std::string addonImage;              // empty: the image installed beside the host
  std::vector<std::string> listFiles;  // --files-from arguments, "-" for stdin
  bool nulSeparated = false;           // -0
  bool sync = false;                   // --sync: each message on the disk before it is named
  bool help = false;
  std::vector<std::string> files;  // the selection, in the order given
};

// Fills `options` from the arguments. On failure returns false and puts a
// message for the user into `error`.
bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error);

// Appends the paths listed in `listFile` ("-" for standard input), one a
// line, or NUL-separated when `nulSeparated`; empty items are skipped.
bool ReadFileList(const std::string& listFile, bool nulSeparated, std::vector<std::string>* files,
                  std::string* error);

// The text of --help.
const char* HostUsage();

#endif  // HOST_HOST_OPTIONS_H
