#include "HostOptions.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
bool TakeValue(const std::string& option, const char* name, int argc, char** argv, int* index,
               std::string* value, std::string* error, bool* matched) {
  const std::string prefix = std::string(name) + "=";
  *matched = false;
  if (option == name) {
    *matched = true;
    if (*index + 1 >= argc) {
      *error = std::string("option ") + name + " needs a value";
      return false;
    }
    *value = argv[++*index];
    return true;
  }
  if (option.compare(0, prefix.size(), prefix) == 0) {
    *matched = true;
    *value = option.substr(prefix.size());
    return true;
  }
  return true;
}

void SplitList(const std::string& text, char separator, std::vector<std::string>* files) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) files->push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error) {
  bool onlyFiles = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (onlyFiles || argument.empty() || argument[0] != '-' || argument == "-") {
      options->files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyFiles = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      options->help = true;
      continue;
    }
    if (argument == "-0" || argument == "--null") {
      options->nulSeparated = true;
      continue;
    }
    if (argument == "--sync") {
      options->sync = true;
      continue;
    }
    bool matched = false;
    std::string value;
    if (!TakeValue(argument, "--boot", argc, argv, &i, &value, error, &matched)) return false;
    if (matched) {
      if (value.empty()) {
        *error = "option --boot needs a folder";
        return false;
      }
      options->bootFolder = value;
      continue;
    }
    if (!TakeValue(argument, "--addon", argc, argv, &i, &value, error, &matched)) return false;
    if (matched) {
      options->addonImage = value;
      continue;
    }
    if (!TakeValue(argument, "--files-from", argc, argv, &i, &value, error, &matched)) return false;
    if (matched) {
      options->listFiles.push_back(value);
      continue;
    }
    *error = "unknown option " + argument;
    return false;
  }
  return true;
}

bool ReadFileList(const std::string& listFile, bool nulSeparated, std::vector<std::string>* files,
                  std::string* error) {
  std::string text;
  if (listFile == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(listFile, std::ios::binary);
    if (!in) {
      *error = "cannot read the list " + listFile + ": " + std::strerror(errno);
      return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  SplitList(text, nulSeparated ? '\0' : '\n', files);
  return true;
}

const char* HostUsage() {
  return R"(Usage: inbox-import [OPTION]... [--] FILE...
Turns each FILE, a mail message kept as plain text, into a new message in
the inbox folder BOOT/home/mail/in: the text, with the sender, recipients,
subject, date and other header values stored as MAIL: attributes and the
file type text/x-email. The FILEs themselves are only read.

It plays the file manager's part: it loads the add-on image, hands it the
FILEs as the selection, in the order given, and the add-on writes its
trace to standard output. What inbox-import itself says goes to standard
error.

Options:
  --boot DIR         the folder that stands for the boot volume; the add-on's
                     paths under /boot are resolved in it. Default:
                     ${XDG_DATA_HOME:-$HOME/.local/share}/inbox-import/boot.
                     DIR/home/mail/in is created when missing.
  --addon IMAGE      the add-on image to load. Default: the inbox-import.so
                     installed with this program.
  --files-from LIST  also convert the paths listed in LIST, one a line
                     ("-" reads standard input); may be given more than once.
  -0, --null         the lists of --files-from are NUL-separated.
  --sync             flush each message, with its attributes, to the disk
                     before it appears in the inbox, and the inbox before
                     the run ends, so that a power cut loses no message
                     the run converted. Slower.
  -h, --help         show this text and exit.

Exit status: 0 when the add-on ran over the selection (the trace tells how
each file fared), 1 when it could not be run (or with --sync the inbox could
not be flushed), 2 for a wrong command line.
)";
}
