// SPDX-License-Identifier: MIT
// Everything inbox-import itself says in a run goes to standard error
// through one Console: each line names the program ("inbox-import: ..."),
// and the progress line, redrawn in place on the same stream, is taken
// away before any other words are written there, by the host or by the
// trace when it shares the terminal. The rule lives here alone. (A wrong
// command line is said before any progress line, as every program says
// it: CommandLine.h.)
#ifndef HOST_CONSOLE_H
#define HOST_CONSOLE_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/report/ProgressLine.h"

// Another writer to a terminal, which the progress line must step aside
// for: the add-on's trace (TraceOutput), when it goes to the same one.
class TerminalWriter {
 public:
  virtual ~TerminalWriter() = default;
  // Whether it writes to the same terminal as `fd`.
  virtual bool SharesTerminalWith(int fd) const = 0;
  // `hook` runs before each write it makes to its terminal.
  virtual void BeforeTerminalWrite(std::function<void()> hook) = 0;
};

// Where the remarks about a source go, as they come: a source converted
// all the same (an mbox with CR LF line ends, a last message cut short,
// an empty file). Failures are items of the selection, named by the
// report.
class Remarks {
 public:
  virtual ~Remarks() = default;
  virtual void Remark(const std::string& label, const std::string& remark) = 0;
};

class Console : public Remarks {
 public:
  // Says everything on `stream`, standard error for the program.
  explicit Console(FILE* stream);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // One line: "inbox-import: TEXT".
  void Say(const std::string& text);
  // `text` as it stands (a usage text, a line without the program's name).
  void Write(const std::string& text);
  // A remark about an item: "inbox-import: LABEL: REMARK", the label kept
  // on its one line (PrintableLabel).
  void Remark(const std::string& label, const std::string& remark) override;

  // Draws the progress line from now on, as `drawing` says, of `total`
  // items when known. Until then, and with kNone, nothing is drawn.
  void ShowProgress(ProgressLine::Drawing drawing, std::optional<int64_t> total);
  ProgressLine& Progress() { return *progress_; }
  // The trace steps the progress line aside before each write it makes,
  // when it goes to the same terminal; otherwise the two never meet.
  void ShareTerminalWith(TerminalWriter& trace);
  // Draws the progress line's last state and ends it: whatever is said
  // after stands below it.
  void FinishProgress(int64_t done, int64_t bytes);

 private:
  FILE* stream_;
  std::unique_ptr<ProgressLine> progress_;
};

// The label as one line of text, shown as ShownText shows names on a
// terminal: control characters (a newline in a file name, a terminal's
// escape, a C1 control) written as escapes ("\n", "\x1B", "\u009B"), so
// that each report line names one item and nothing in it acts on the
// terminal.
std::string PrintableLabel(const std::string& label);

#endif  // HOST_CONSOLE_H
