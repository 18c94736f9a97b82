// SPDX-License-Identifier: MIT
// The command line of inbox-list.
#ifndef LIST_LIST_OPTIONS_H
#define LIST_LIST_OPTIONS_H

#include <cstddef>
#include <string>
#include <vector>

#include "common/CommandLine.h"
#include "list/Filters.h"

enum class SortKey { kWhen, kFrom, kSubject, kSize, kName };

struct ListOptions {
  std::string bootFolder;            // empty: inbox-import's default
  std::vector<std::string> folders;  // empty: the boot folder's inbox
  SortKey sort = SortKey::kWhen;
  bool reverse = false;
  bool json = false;
  bool all = false;  // files of any type, not only messages
  // Columns a line may take; -1: the terminal's on a terminal, else any.
  long width = -1;
  Filters filters;
  // Every file read, as without an index (--no-index).
  bool noIndex = false;
  // Where the index of each folder is kept; empty: no index, every file
  // is read. Not an option: the program sets it unless noIndex.
  std::string indexFolder;
};

// Fills `options` from the arguments, read as every program reads its
// command line (CommandLine.h), the FOLDERs in `folders`. A wrong command
// line is said on standard error, and exits with kUsageError.
Parsed ParseListOptions(int argc, char** argv, ListOptions* options);

// The text of --help.
const char* ListUsage();

#endif  // LIST_LIST_OPTIONS_H
