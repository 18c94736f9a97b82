// SPDX-License-Identifier: MIT
// The command line of inbox-list.
#ifndef LIST_LIST_OPTIONS_H
#define LIST_LIST_OPTIONS_H

#include <cstddef>
#include <string>
#include <vector>

#include "common/CommandLine.h"
#include "list/Query.h"

enum class SortKey { kWhen, kFrom, kSubject, kSize, kName };

struct ListOptions {
  std::string bootFolder;            // empty: inbox-import's default
  std::vector<std::string> folders;  // --folder; empty: the boot folder's inbox
  SortKey sort = SortKey::kWhen;
  bool reverse = false;
  bool json = false;
  bool all = false;  // files of any type, not only messages
  // Columns a line may take; -1: the terminal's on a terminal, else any.
  long width = -1;
  // The words after the options, and the filter options, as one query.
  Query query;
  // Conversations instead of messages (--threads).
  bool threads = false;
  // Every file read, as without an index (--no-index).
  bool noIndex = false;
  // Where the index of each folder is kept; empty: no index, every file
  // is read. Not an option: the program sets it unless noIndex.
  std::string indexFolder;
};

// Fills `options` from the arguments, read as every program reads its
// command line (CommandLine.h), the words after the options read as the
// query (Query.h), relative dates counted back from `now`. A wrong command
// line (a query that cannot be read, a query word that names a folder, a
// text search without the index) is said on standard error, and exits with
// kUsageError.
Parsed ParseListOptions(int argc, char** argv, ListOptions* options, int64_t now = QueryClock());

// The text of --help.
const char* ListUsage();

#endif  // LIST_LIST_OPTIONS_H
