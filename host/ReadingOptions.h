// How the host reads the sources of a selection.
#ifndef HOST_READING_OPTIONS_H
#define HOST_READING_OPTIONS_H

struct ReadingOptions {
  bool crlf = false;       // --crlf: files with line feeds only get CR LF
  bool mbox = false;       // --mbox: every FILE is an mbox
  bool recursive = false;  // -r: a folder stands for the files under it
  // --desktop: a file whose first line is an mbox "From " line is an mbox.
  bool mboxByFirstLine = false;
};

#endif  // HOST_READING_OPTIONS_H
