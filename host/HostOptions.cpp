// SPDX-License-Identifier: MIT
#include "host/HostOptions.h"

#include <string>

namespace {

// What --help says before the options and after them.
constexpr char kUsage[] = R"(Usage: inbox-import [OPTION]... [--] FILE...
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
)";
// HostCommandLine passes this as the text that follows the option rows. The numbers are written
// out by hand: 0, 1 and 3 have to stay equal to kAllConverted, kRunFailed and kSomeNotConverted in
// ExitStatus.h, and 2 to kUsageError, since nothing here ties the text to those constants.
constexpr char kUsageEnd[] = R"(
Exit status:
  0  every FILE was converted (with --mbox, every message in each), or
     left out as already in the inbox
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

// Takes a value that names a file or a folder: not done when it is empty.
Done TakePath(const char* value, const char* option, const char* what, std::string* path) {
  // `option` comes without its dashes and `what` with its article, as both are set into the
  // sentence as they are: an empty value for boot gives "option '--boot' needs a folder".
  // Returning here leaves `*path` as it was, so a refused value does not wipe out a default or an
  // earlier one. Only emptiness is tested; whether the path exists is not looked at.
  if (*value == '\0') return Done::Not(std::string("option '--") + option + "' needs " + what);
  *path = value;
  return Done();
}

// Every option, in the order --help shows them.
const OptionEntry<HostOptions> kOptions[] = {
    {{0, "boot", "DIR",
      "the folder that stands for the boot volume; the add-on's\n"
      "paths under /boot are resolved in it. Default:\n"
      "${XDG_DATA_HOME:-$HOME/.local/share}/inbox-import/boot.\n"
      "DIR/home/mail/in is created when missing."},
     [](HostOptions* o, const char* v) { return TakePath(v, "boot", "a folder", &o->bootFolder); }},
    {{0, "addon", "IMAGE",
      "the add-on image to load. Default: the inbox-import.so\n"
      "installed with this program."},
     [](HostOptions* o, const char* v) {
       // An empty addonImage means the installed image, so an empty value is refused here rather
       // than taken for that default.
       return TakePath(v, "addon", "an image", &o->addonImage);
     }},
    {{0, "files-from", "LIST",
      "also convert the paths listed in the file LIST, one a\n"
      "line (\"-\" reads standard input, a pipe too; a line\n"
      "\"-\" is the file named \"-\"); may be\n"
      "given more than once. A list with no path converts\n"
      "nothing, and that is no error."},
     [](HostOptions* o, const char* v) {
       // The path goes into a local first because listFiles grows with each use of the option,
       // where the other path options overwrite one field. Taking it straight into the vector
       // would need an element added before the value is known to be good.
       std::string list;
       const Done taken = TakePath(v, "files-from", "a list", &list);
       // A refused value adds no entry, so listFiles holds no empty path. "-" is not empty and is
       // stored as it stands, to mean standard input.
       if (taken.Ok()) o->listFiles.push_back(list);
       return taken;
     }},
    {{'0', "null", nullptr, "the lists of --files-from are NUL-separated."},
     [](HostOptions* o, const char*) { return o->nulSeparated = true, Done(); }},
    {{0, "crlf", nullptr,
      "hand a file with line feeds but no carriage return over\n"
      "with CR LF line ends, so that its inbox file holds them;\n"
      "other files go as they are. The values read are the\n"
      "same either way."},
     [](HostOptions* o, const char*) { return o->reading.crlf = true, Done(); }},
    {{0, "mbox", nullptr,
      "every FILE is an mbox: its messages are converted one by\n"
      "one, each given CR LF line ends as with --crlf. A\n"
      "message begins after every line that begins with\n"
      "\"From \", as in every mail reader."},
     [](HostOptions* o, const char*) { return o->reading.mbox = true, Done(); }},
    {{'r', "recursive", nullptr,
      "a folder stands for the regular files under it, in the\n"
      "byte order of their paths; names beginning with '.' and\n"
      "a maildir's tmp folder are left out, and so are files\n"
      "whose first line is neither a header line nor an mbox\n"
      "\"From \" line (no mail: a README, an empty file)."},
     [](HostOptions* o, const char*) { return o->reading.recursive = true, Done(); }},
    {{0, "desktop", nullptr,
      "run for a file manager's \"Import into Inbox\": folders as\n"
      "with -r, files with line feeds only as with --crlf,\n"
      "files beginning with a \"From \" line as mboxes, and\n"
      "only mail (other files are left out, as under -r);\n"
      "a message in the inbox already is left out too, as\n"
      "with --skip-known; no trace; the progress and the\n"
      "report in desktop notifications (on standard error\n"
      "without a session bus or a notification server)."},
     [](HostOptions* o, const char*) { return o->desktop = true, Done(); }},
    {{0, "skip-known", nullptr,
      "leave out a message whose text, as the add-on makes it,\n"
      "is in the inbox already (before the run, or earlier in\n"
      "it); the report counts it apart, and it is no failure."},
     [](HostOptions* o, const char*) { return o->skipKnown = true, Done(); }},
    {{0, "keep-flags", nullptr,
      "set MAIL:status from the flags a mail program kept: a\n"
      "maildir file's name (\":2,\" then S seen, R replied,\n"
      "F flagged, T trashed) or an mbox message's Status: and\n"
      "X-Status: lines. One word, the first that holds of\n"
      "Trashed, Replied, Read, Flagged; New for none."},
     [](HostOptions* o, const char*) { return o->keepFlags = true, Done(); }},
    {{0, "no-sync", nullptr,
      "do not flush the messages to the disk: each appears in\n"
      "the inbox as soon as it is whole, and the system writes\n"
      "it out in its own time, so a power cut or a crash soon\n"
      "after the run can leave messages with an empty text.\n"
      "For scratch inboxes and tmpfs."},
     [](HostOptions* o, const char*) { return o->sync = false, Done(); }},
    {{0, "sync", nullptr,
      "the default: the messages are flushed to the disk in\n"
      "batches, each with its attributes, before they appear\n"
      "in the inbox, and the inbox after, before the run\n"
      "counts them converted; a power cut loses none of them."},
     [](HostOptions* o, const char*) { return o->sync = true, Done(); }},
    {{'q', "quiet", nullptr, "write no trace."},
     [](HostOptions* o, const char*) { return o->trace = TraceTarget::kNowhere, Done(); }},
    {{0, "trace", "FILE", "write the trace to FILE instead of standard output."},
     [](HostOptions* o, const char* v) {
       // TakePath fills traceFile before the target changes, so kFile is set only together with a
       // path that is not empty.
       const Done taken = TakePath(v, "trace", "a file", &o->traceFile);
       // The target and the path are separate fields: a -q handled after this sets the target to
       // kNowhere and leaves traceFile filled. Code that wants to know where the trace goes has to
       // ask `trace`, not whether traceFile is empty.
       if (taken.Ok()) o->trace = TraceTarget::kFile;
       return taken;
     }},
    {{0, "progress", nullptr,
      "draw the progress line on standard error even when it\n"
      "is not a terminal."},
     [](HostOptions* o, const char*) { return o->progress = ProgressChoice::kAlways, Done(); }},
    {{0, "no-progress", nullptr,
      "draw no progress line. Without either, it is drawn\n"
      "when standard error is a terminal."},
     [](HostOptions* o, const char*) { return o->progress = ProgressChoice::kNever, Done(); }},
    {{'h', kHelpName, nullptr, "show this text and exit."}, nullptr},
    {{0, kVersionName, nullptr, "show the version and exit."}, nullptr},
};

// What a file manager hands over is read in the form each file needs: a
// folder for the files under it, a file with line feeds only given CR LF,
// a file that begins with a "From " line as an mbox, and only mail: a file
// whose first line is no mail's is left out. A message chosen twice, or
// imported before, is not imported again. Nobody reads a trace
// or a terminal's progress line there.
void TakeDesktopForms(HostOptions* options) {
  // These are plain assignments over whatever the options set, so they have to run after the whole
  // command line is read. Fields not named here, such as sync, keepFlags and the folders, keep
  // what the user chose: --desktop with --no-sync still runs without flushing.
  options->skipKnown = true;
  options->reading.recursive = true;
  options->reading.crlf = true;
  // The choice is made file by file here, whereas `mbox` declares every FILE to be one. `mbox`
  // itself is not touched, so a --mbox given beside --desktop stays set.
  options->reading.mboxByFirstLine = true;
  options->reading.onlyMail = true;
  // This overrides --trace FILE as well: traceFile keeps its path, but the target no longer points
  // to it.
  options->trace = TraceTarget::kNowhere;
  options->progress = ProgressChoice::kNever;
}

}  // namespace

// The static is built on the first call and lives until the program ends, so callers may keep the
// reference. Parsing and --help both start from this one object, and its rows come from kOptions,
// so an option added to that table reaches both. INBOX_IMPORT_VERSION has to be a string literal,
// as it is joined to its neighbours at compile time.
const ProgramCommandLine& HostCommandLine() {
  static const ProgramCommandLine commandLine = {
      "inbox-import", "inbox-import " INBOX_IMPORT_VERSION "\n",
      kUsage,         RowsOf(kOptions),
      kUsageEnd,      {false, ' '}};
  return commandLine;
}

Parsed ParseHostOptions(int argc, char** argv, HostOptions* options) {
  // TakerOf binds the handlers of kOptions to `options`, so each option writes its field while the
  // line is being read, and the FILE arguments go to options->files. Fields no option touches keep
  // the values the caller's HostOptions came with.
  const Parsed parsed =
      ReadCommandLine(argc, argv, HostCommandLine(), TakerOf(kOptions, options), &options->files);
  // Waiting until the line is read makes the place of --desktop irrelevant: "--desktop --progress"
  // and "--progress --desktop" both end with kNever. When the program is to exit at once, as after
  // a wrong option, the forms are not applied and `options` may be only partly filled.
  if (!parsed.ExitNow() && options->desktop) TakeDesktopForms(options);
  return parsed;
}

// The text is put together once and kept in a static string, because the pointer returned points
// into it; with a local string it would dangle as soon as the function returned. Callers must not
// free it.
const char* HostUsage() {
  static const std::string usage = UsageText(HostCommandLine());
  return usage.c_str();
}
