// SPDX-License-Identifier: MIT
// The command line of the host program.
#ifndef HOST_HOST_OPTIONS_H
#define HOST_HOST_OPTIONS_H

#include <string>
#include <vector>

#include "common/CommandLine.h"
#include "host/selection/ReadingOptions.h"

// Where the add-on's trace goes.
enum class TraceTarget {
  kStandardOutput,  // the default
  kFile,            // --trace FILE
  kNowhere,         // -q, --quiet
};

// Whether the progress line is drawn.
enum class ProgressChoice {
  kWhenTerminal,  // when standard error is a terminal (the default)
  kAlways,        // --progress
  kNever,         // --no-progress
};

struct HostOptions {
  std::string bootFolder;              // empty: the default under the user's data folder
  std::string addonImage;              // empty: the image installed beside the host
  std::vector<std::string> listFiles;  // --files-from arguments, "-" for standard input
  bool nulSeparated = false;           // -0
  TraceTarget trace = TraceTarget::kStandardOutput;
  std::string traceFile;  // with TraceTarget::kFile
  ProgressChoice progress = ProgressChoice::kWhenTerminal;
  bool sync = true;        // --no-sync: messages named before they reach the disk
  bool skipKnown = false;  // --skip-known: a text already in the inbox is left out
  bool keepFlags = false;  // --keep-flags: MAIL:status from maildir or mbox flags
  // --desktop: run for a file manager: every file in the form the add-on
  // needs (-r, --crlf, mboxes by their first line), what is in the inbox
  // already left out (--skip-known), no trace, and the progress and
  // report in desktop notifications.
  bool desktop = false;
  ReadingOptions reading;          // --crlf, --mbox, -r
  std::vector<std::string> files;  // the FILE arguments, in the order given ("-":
                                   // standard input)
};

// Fills `options` from the arguments, read as every program reads its
// command line (CommandLine.h): options and FILEs in any order, "--"
// ending the options. A wrong option or a missing value is said on
// standard error, and exits with kUsageError.
Parsed ParseHostOptions(int argc, char** argv, HostOptions* options);

// The command line of inbox-import: its table of options and its --help.
const ProgramCommandLine& HostCommandLine();

// The text of --help.
const char* HostUsage();

#endif  // HOST_HOST_OPTIONS_H
