// SPDX-License-Identifier: MIT
// Each path of a selection looked at once, before anything is made of it:
// what kind of node it is, opened once when it is a file the host can
// read, its first line looked at (when asked) without moving its reading
// place, whether it is a file the trace of the run goes to, and, for
// standard input, whether it is still there to be read. The item makers
// work from what it finds and read the file it opened.
#ifndef HOST_SELECTION_PATH_CLASSIFIER_H
#define HOST_SELECTION_PATH_CLASSIFIER_H

#include <memory>
#include <optional>
#include <string>

#include "host/selection/InputFile.h"
#include "host/selection/MailFirstLine.h"
#include "host/selection/TraceFiles.h"
#include "platform/SupportDefs.h"

// The label of standard input in remarks and reports.
extern const char kStandardInputLabel[];

// A path of the selection, as the user gave it or a folder walk found it.
struct SelectionPath {
  enum class Origin {
    kNamed,          // a FILE argument, or a line of a list
    kStandardInput,  // the FILE argument "-"
    kInFolder,       // found under a folder walked with -r
  };
  std::string path;
  Origin origin = Origin::kNamed;
};

// What a path turned out to be.
class Source {
 public:
  enum class Kind {
    kStandardInput,  // Reader() is standard input, or Refusal() says why not
    kFile,           // a regular file, opened: Reader()
    kFolder,         // a folder (a symbolic link to one too)
    kNotOpened,      // no file the host can read: OpenStatus() says why
    kTraceFile,      // a file the trace of this run is written to
  };

  Kind GetKind() const { return kind_; }
  // The path as the report names it ("standard input" for "-").
  const std::string& Label() const { return label_; }
  // The path itself.
  const std::string& Path() const { return path_; }
  bool FoundInFolder() const { return origin_ == SelectionPath::Origin::kInFolder; }
  // Why a kNotOpened path could not be opened (B_BAD_TYPE for a pipe or a
  // device, which is never opened).
  status_t OpenStatus() const { return openStatus_; }
  // Why standard input cannot be read; "" when it can.
  const std::string& Refusal() const { return refusal_; }
  // The opened file (kFile) or standard input; null otherwise. The item
  // maker takes it.
  std::unique_ptr<InputFile> TakeReader() { return std::move(reader_); }
  // What the first line of a kFile says: read from the file's beginning
  // the first time it is asked, and kept.
  FirstLine Look();

 private:
  friend class PathClassifier;

  Kind kind_ = Kind::kNotOpened;
  std::string label_;
  std::string path_;
  SelectionPath::Origin origin_ = SelectionPath::Origin::kNamed;
  status_t openStatus_ = B_OK;
  std::string refusal_;
  std::unique_ptr<InputFile> reader_;
  std::optional<FirstLine> look_;
};

class PathClassifier {
 public:
  // `traceFiles`: the files the trace goes to (none without --trace).
  // `standardInputTaken`: standard input is read already (by a list).
  PathClassifier(TraceFiles traceFiles, bool standardInputTaken);
  PathClassifier(const PathClassifier&) = delete;
  PathClassifier& operator=(const PathClassifier&) = delete;

  // Looks at `path`. Standard input is taken by the first path that asks
  // for it: it holds nothing more for any after.
  Source Classify(const SelectionPath& path);
  // A source, or a list, was a file the trace is written to: the trace is
  // then kept beside it rather than put in its place.
  bool TraceMetAsSource() const { return traceFiles_.metAsSource; }
  // The files the trace goes to, for a file the trace makes once the
  // selection is open (TraceOutput::NoteOwnFile).
  TraceFiles& GuardedTraceFiles() { return traceFiles_; }

 private:
  // Whether the node is one the trace is written to (and notes it met).
  bool IsTraceNode(const struct stat& st);
  void ClassifyStandardInput(Source* source);
  void ClassifyFile(Source* source);

  TraceFiles traceFiles_;
  bool standardInputTaken_;
};

#endif  // HOST_SELECTION_PATH_CLASSIFIER_H
