/*
 * Holds the help text as one constant and hands out a pointer to it. Nothing is computed or filled
 * in: the option names, the default paths and the exit statuses are written out by hand, so a
 * change to one of them in the option handling has to be repeated here.
 */
#include "HostOptions.h"

// The pointer is to a string literal, which lives as long as the program: the caller must neither
// free it nor write to it, and may keep it. Each call gives the same text, and the result is not
// null.
const char* HostUsage() {
  // A raw literal prints what stands between its parentheses exactly, so the lines start at the
  // left margin: indenting them with the code would indent the help. The text opens right after
  // the parenthesis, which avoids an empty first line, and ends with a line feed, so that later
  // output starts on a new line. Quotes need no escape, and ${XDG_DATA_HOME:-$HOME/.local/share}
  // is shown to the user as written, not expanded. A closing parenthesis directly followed by a
  // double quote would end the literal early.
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
                     line ("-" reads standard input, a pipe too); may be
                     given more than once.
  -0, --null         the lists of --files-from are NUL-separated.
  --crlf             hand a file with line feeds but no carriage return over
                     with CR LF line ends (the add-on reads a header value up
                     to a carriage return); other files go as they are.
  --mbox             every FILE is an mbox: its messages are converted one by
                     one, each given CR LF line ends as with --crlf.
  -r, --recursive    a folder stands for the regular files under it, in the
                     byte order of their paths; names beginning with '.' and
                     a maildir's tmp folder are left out.
  --desktop          run for a file manager's "Import into inbox": folders as
                     with -r, files with line feeds only as with --crlf,
                     files beginning with a "From " line as mboxes; no
                     trace; the progress and the report in desktop
                     notifications (on standard error without a session
                     bus or a notification server).
  --sync             flush each message, with its attributes, to the disk
                     before it appears in the inbox, and the inbox before
                     the run reports, so that a power cut loses no message
                     the run converted. Slower.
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
     the trace file not writable, with --sync the inbox not flushed
  2  a wrong command line: an unknown option, a missing value, no FILE
  3  some FILEs were not converted, or some messages of an mbox (the
     report on standard error names them)
)";
}
