// SPDX-License-Identifier: MIT
#include "host/HostOptions.h"

#include <iterator>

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
  kNoSync,
  kDesktop,
};

const char kShortOptions[] = "0qr";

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
    {"no-sync", no_argument, nullptr, kNoSync},
    {"desktop", no_argument, nullptr, kDesktop},
};

// Sets what an option without a value asks for; false for other options.
bool TakeFlag(int option, HostOptions* options) {
  switch (option) {
    case '0':
      options->nulSeparated = true;
      return true;
    case 'q':
      options->trace = TraceTarget::kNowhere;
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
    case kNoSync:
      options->sync = false;
      return true;
    case kDesktop:
      options->desktop = true;
      return true;
    default:
      return false;
  }
}

// What a file manager hands over is read in the form each file needs: a
// folder for the files under it, a file with line feeds only given CR LF,
// a file that begins with a "From " line as an mbox, and only mail: a file
// whose first line is no mail's is left out. Nobody reads a trace
// or a terminal's progress line there.
void TakeDesktopForms(HostOptions* options) {
  options->reading.recursive = true;
  options->reading.crlf = true;
  options->reading.mboxByFirstLine = true;
  options->reading.onlyMail = true;
  options->trace = TraceTarget::kNowhere;
  options->progress = ProgressChoice::kNever;
}

// Takes an option with a value: not done when the value is empty.
Done TakeValue(int option, const char* value, HostOptions* options) {
  switch (option) {
    case kBoot:
      if (*value == '\0') return Done::Not("option '--boot' needs a folder");
      options->bootFolder = value;
      return Done();
    case kAddon:
      if (*value == '\0') return Done::Not("option '--addon' needs an image");
      options->addonImage = value;
      return Done();
    case kFilesFrom:
      if (*value == '\0') return Done::Not("option '--files-from' needs a list");
      options->listFiles.push_back(value);
      return Done();
    case kTrace:
      if (*value == '\0') return Done::Not("option '--trace' needs a file");
      options->trace = TraceTarget::kFile;
      options->traceFile = value;
      return Done();
    default:
      return Done::Not("unexpected option");
  }
}

}  // namespace

Parsed ParseHostOptions(int argc, char** argv, HostOptions* options) {
  const ProgramCommandLine commandLine = {
      "inbox-import", HostUsage(), "inbox-import " INBOX_IMPORT_VERSION "\n", kShortOptions,
      std::vector<option>(std::begin(kLongOptions), std::end(kLongOptions))};
  const Parsed parsed = ReadCommandLine(
      argc, argv, commandLine,
      [options](int option, const char* value) {
        return TakeFlag(option, options) ? Done() : TakeValue(option, value, options);
      },
      &options->files);
  if (!parsed.ExitNow() && options->desktop) TakeDesktopForms(options);
  return parsed;
}

const char* HostUsage() {
  return R"(Usage: inbox-import [OPTION]... [--] FILE...
Turns each FILE, a mail message kept as plain text, into a new message in
the inbox folder BOOT/home/mail/in: the text, with the sender, recipients,
subject, date and other header values stored as MAIL: attributes and the
file type text/x-email. The FILEs themselves are only read.

It plays the file manager's part: it loads the add-on image, hands it the
FILEs as the selection, in the order given, and the add-on writes its
trace to standard output. A FILE "-" is one message read from standard
input (with --mbox, an mbox). What inbox-import itself says goes to
standard error: at the end, how many messages were converted, and for
each one that was not, why; then a hint for each option that would have
served the files it met better.

Options:
  --boot DIR         the folder that stands for the boot volume; the add-on's
                     paths under /boot are resolved in it. Default:
                     ${XDG_DATA_HOME:-$HOME/.local/share}/inbox-import/boot.
                     DIR/home/mail/in is created when missing.
  --addon IMAGE      the add-on image to load. Default: the inbox-import.so
                     installed with this program.
  --files-from LIST  also convert the paths listed in the file LIST, one a
                     line ("-" reads standard input, a pipe too; a line
                     "-" is the file named "-"); may be
                     given more than once. A list with no path converts
                     nothing, and that is no error.
  -0, --null         the lists of --files-from are NUL-separated.
  --crlf             hand a file with line feeds but no carriage return over
                     with CR LF line ends, so that its inbox file holds them;
                     other files go as they are. The values read are the
                     same either way.
  --mbox             every FILE is an mbox: its messages are converted one by
                     one, each given CR LF line ends as with --crlf. A
                     message begins after every line that begins with
                     "From ", as in every mail reader.
  -r, --recursive    a folder stands for the regular files under it, in the
                     byte order of their paths; names beginning with '.' and
                     a maildir's tmp folder are left out, and so are files
                     whose first line is neither a header line nor an mbox
                     "From " line (no mail: a README, an empty file).
  --desktop          run for a file manager's "Import into Inbox": folders as
                     with -r, files with line feeds only as with --crlf,
                     files beginning with a "From " line as mboxes, and
                     only mail (other files are left out, as under -r); no
                     trace; the progress and the report in desktop
                     notifications (on standard error without a session
                     bus or a notification server).
  --no-sync          do not flush the messages to the disk: each appears in
                     the inbox as soon as it is whole, and the system writes
                     it out in its own time, so a power cut or a crash soon
                     after the run can leave messages with an empty text.
                     For scratch inboxes and tmpfs.
  --sync             the default: the messages are flushed to the disk in
                     batches, each with its attributes, before they appear
                     in the inbox, and the inbox after, before the run
                     counts them converted; a power cut loses none of them.
  -q, --quiet        write no trace.
  --trace FILE       write the trace to FILE instead of standard output.
  --progress         draw the progress line on standard error even when it
                     is not a terminal.
  --no-progress      draw no progress line. Without either, it is drawn
                     when standard error is a terminal.
  -h, --help         show this text and exit.
  --version          show the version and exit.

Exit status:
  0  every FILE was converted (with --mbox, every message in each)
  1  the run could not be made: the add-on image not loadable, the inbox
     not creatable or writable, a list unreadable or not a list of paths,
     the trace file not writable
  2  a wrong command line: an unknown option, a missing value, no FILE
     and no --files-from
  3  some FILEs were not converted (one that could not be flushed to the
     disk included), or some messages of an mbox, or files under a folder
     (with --desktop, any file) were left out as no mail (the report on
     standard error names them)
)";
}
