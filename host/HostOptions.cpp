#include "HostOptions.h"

#include <getopt.h>

#include <cstdio>
#include <vector>

namespace {

// Values of the options that have no one-letter form.
enum LongOnly {
  kBoot = 0x100,
  kAddon,
  kFilesFrom,
  kTrace,
  kProgress,
  kNoProgress,
  kCrLf,
  kMbox,
  kSync,
  kDesktop,
  kVersion,
};

const char kShortOptions[] = "0hqr";

const struct option kLongOptions[] = {
    {"boot", required_argument, nullptr, kBoot},
    {"addon", required_argument, nullptr, kAddon},
    {"files-from", required_argument, nullptr, kFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"quiet", no_argument, nullptr, 'q'},
    {"trace", required_argument, nullptr, kTrace},
    {"progress", no_argument, nullptr, kProgress},
    {"no-progress", no_argument, nullptr, kNoProgress},
    {"crlf", no_argument, nullptr, kCrLf},
    {"mbox", no_argument, nullptr, kMbox},
    {"recursive", no_argument, nullptr, 'r'},
    {"sync", no_argument, nullptr, kSync},
    {"desktop", no_argument, nullptr, kDesktop},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

bool Refuse(const char* message) {
  fprintf(stderr, "inbox-import: %s\n", message);
  return false;
}

// Takes one option getopt_long recognised. False when its value is unfit.
bool TakeOption(int option, const char* value, HostOptions* options, CommandLine* asked) {
  switch (option) {
    case kBoot:
      if (*value == '\0') return Refuse("option '--boot' needs a folder");
      options->bootFolder = value;
      return true;
    case kAddon:
      if (*value == '\0') return Refuse("option '--addon' needs an image");
      options->addonImage = value;
      return true;
    case kFilesFrom:
      if (*value == '\0') return Refuse("option '--files-from' needs a list");
      options->listFiles.push_back(value);
      return true;
    case '0':
      options->nulSeparated = true;
      return true;
    case 'q':
      options->trace = TraceTarget::kNowhere;
      return true;
    case kTrace:
      if (*value == '\0') return Refuse("option '--trace' needs a file");
      options->trace = TraceTarget::kFile;
      options->traceFile = value;
      return true;
    case kProgress:
      options->progress = ProgressChoice::kAlways;
      return true;
    case kNoProgress:
      options->progress = ProgressChoice::kNever;
      return true;
    case kCrLf:
      options->reading.crlf = true;
      return true;
    case kMbox:
      options->reading.mbox = true;
      return true;
    case 'r':
      options->reading.recursive = true;
      return true;
    case kSync:
      options->sync = true;
      return true;
    case kDesktop:
      options->desktop = true;
      return true;
    case 'h':
      *asked = CommandLine::kShowHelp;
      return true;
    case kVersion:
      if (*asked != CommandLine::kShowHelp) *asked = CommandLine::kShowVersion;
      return true;
    default:  // getopt_long has said what was wrong
      return false;
  }
}

// What a file manager hands over is read in the form each file needs: a
// folder for the files under it, a file with line feeds only given CR LF,
// a file that begins with a "From " line as an mbox. Nobody reads a trace
// or a terminal's progress line there.
void TakeDesktopForms(HostOptions* options) {
  options->reading.recursive = true;
  options->reading.crlf = true;
  options->reading.mboxByFirstLine = true;
  options->trace = TraceTarget::kNowhere;
  options->progress = ProgressChoice::kNever;
}

}  // namespace

CommandLine ParseHostOptions(int argc, char** argv, HostOptions* options) {
  // getopt_long names the program by argv[0] in its messages: the name
  // the user knows, whatever path started it.
  std::vector<char*> arguments(argv, argv + argc);
  char programName[] = "inbox-import";
  if (!arguments.empty()) arguments[0] = programName;
  arguments.push_back(nullptr);

  CommandLine asked = CommandLine::kConvert;
  optind = 0;  // a fresh scan, should the arguments have been parsed before
  opterr = 1;
  for (;;) {
    const int option = getopt_long(argc, arguments.data(), kShortOptions, kLongOptions, nullptr);
    if (option == -1) break;
    if (!TakeOption(option, optarg, options, &asked)) return CommandLine::kWrongUse;
  }
  for (int i = optind; i < argc; ++i) options->files.push_back(arguments[i]);
  if (options->desktop) TakeDesktopForms(options);
  return asked;
}
