// SPDX-License-Identifier: MIT
// A listing of mail folders: every file in them is read once, a record
// kept of each message that passes the filters, and when all are read
// the messages are printed in order, as lines or as JSON.
#ifndef LIST_LISTING_H
#define LIST_LISTING_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "index/MessageFile.h"
#include "index/MessageIndex.h"
#include "list/ListOptions.h"
#include "list/MessageRecords.h"
#include "platform/Directory.h"

class Listing {
 public:
  // Problems are named on `errors`, each on a line of its own that starts
  // with the program's name.
  Listing(const ListOptions& options, FILE* errors);
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  // Reads every file of the folder at the Linux path `path`, hidden names
  // too, or with `options.indexFolder` set, what is new or changed since
  // its index was brought up to date (which gives the same: see
  // IndexedFolder.h). An index that cannot be kept is named on the error
  // stream once, and the files are read instead, or for a query of the
  // texts, put in a temporary index. The entries the storage
  // classes keep for themselves (the sidecar folder, files not named yet:
  // IsStorageEntryName) are no messages, nor is anything but a regular
  // file. A folder that cannot be read is
  // named on the error stream, and so is every file that is a message, or
  // may be one, whose attributes cannot all be read: once, as it is
  // printed or as a filter leaves it out.
  void AddFolder(const std::string& path);

  // Prints the messages in order to `out`: with `options.json` one JSON
  // object a line (each file read again for it), otherwise one line each,
  // cut to `width` columns (kNoColumnLimit for no cut) and, with
  // `heading`, under a heading.
  void Print(FILE* out, size_t width, bool heading);

  // False once a folder, a file or an attribute could not be read.
  bool AllRead() const { return allRead_; }

 private:
  struct Folder {
    std::string path;
    std::unique_ptr<BDirectory> directory;
  };

  void AddFile(uint32_t folder, const char* name);
  void ReadEveryFile(uint32_t folder);
  // The index a folder is listed through: its own file in the index
  // folder, or one made for this listing alone, for a query of the texts
  // where the folder's own cannot be kept.
  enum class IndexKind { kKept, kTemporary };
  // Lists the folder through an index; false, with nothing kept of it,
  // when the folder is to be read file by file instead.
  bool ListThroughIndex(uint32_t folder, IndexKind kind);
  // The index opened, the file `file` for kKept, or null after a remark
  // (of `file`, the folder's path, for kTemporary).
  std::unique_ptr<MessageIndex> OpenIndex(IndexKind kind, const std::string& file,
                                          const std::string& key);
  // Says why the index cannot be used: once, and every file is read after
  // it, for the folders' own; for a temporary one, as a problem of the
  // folder, whose texts then go unsearched.
  void GiveUpIndex(IndexKind kind, const std::string& where, const std::string& why);
  // Whether the message is one to list: a message (or any file with
  // --all) that the query matches; with --threads, any message, the
  // query's answer going to `*matched`.
  bool Listed(const MessageSummary& summary, int64_t id, bool* matched) const;
  // Learns what the query needs of all the folder's messages, from its
  // index, which holds them all: the texts that match, the copies.
  bool Prepare(MessageIndex& index);
  // The same, without an index: the copies among the folder's files.
  void PrepareWithoutIndex(uint32_t folder);
  // Whether a message's text is read without an index (for its hash and
  // its references).
  bool NeedsContents() const { return options_.threads || options_.query.duplicateTerm; }
  void PrintThreads(FILE* out, size_t width, bool heading);
  void PrintLines(FILE* out, size_t width, bool heading);
  void PrintJson(FILE* out);
  std::string PathOf(uint32_t folder, std::string_view name) const;
  void Report(const std::string& path, const std::string& problem);
  // Names each problem of the file last read.
  void ReportProblems(const std::string& path);

  const ListOptions& options_;
  FILE* errors_;
  // For JSON, which reads each message again to print it, the first
  // reading takes only the attributes that choose and order the messages
  // (sorted by name); empty: all of them.
  std::vector<std::string> chosenBy_;
  std::vector<Folder> folders_;
  MessageRecords records_;
  MessageFile file_;  // reused for every file, so its buffers are too
  MessageContents contents_;
  // What Prepare learnt, for the folder being listed.
  std::vector<std::vector<int64_t>> textMatches_;
  std::vector<std::string> sharedHashes_;
  bool textMatchesKnown_ = false;
  bool allRead_ = true;
  bool indexGivenUp_ = false;
};

#endif  // LIST_LISTING_H
