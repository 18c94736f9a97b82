// SPDX-License-Identifier: MIT
#include "tests/support/Installation.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "tests/support/Programs.h"

// Looks up programs and folder entries, and gathers option names from help text, man pages and
// completion output. The option readers split their input with LinesOf and keep the leading
// dashes, so the sets from different sources can be compared directly. OptionsOfProgram alone runs
// a program, and groups the spellings of an option instead of merging them into a set.
std::vector<std::string> InstalledProgramNames() {
  std::istringstream words(PROGRAM_NAMES);
  std::vector<std::string> names;
  for (std::string name; words >> name;) names.push_back(name);
  return names;
}

std::string ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry in PATH stands for the current folder, which is not searched here.
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<std::string> FolderNames(const std::string& folder, bool withHidden) {
  std::vector<std::string> names;
  // A folder that can't be opened gives an empty list, the same as an empty folder.
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (const struct dirent* item = ::readdir(listing)) {
      const std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      if (withHidden || name[0] != '.') names.push_back(name);
    }
    ::closedir(listing);
  }
  // readdir promises no order, so sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::set<std::string> OptionsInHelp(const std::string& help) {
  std::set<std::string> options;
  for (const std::string& line : LinesOf(help)) {
    const size_t start = line.find_first_not_of(' ');
    // Only an indented line that begins with a dash counts; headings at the left edge and wrapped
    // descriptions are passed over.
    if (start == std::string::npos || start == 0 || line[start] != '-') continue;
    // For "  -0, --null  Text" the first pass takes "-0" from 2 to 4, finds ", " and moves to 6;
    // the second takes "--null" and stops at the space after it.
    for (size_t at = start; at < line.size() && line[at] == '-';) {
      const size_t end = line.find_first_of(" ,=", at);
      options.insert(line.substr(at, end - at));
      if (end == std::string::npos || line.compare(end, 2, ", ") != 0) break;
      at = end + 2;
    }
  }
  return options;
}

namespace {

bool IsOptionCharacter(char c) {
  return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// Adds the options set in bold in `line` ("*--boot*", "*-0*") to `options`.
void AddBoldOptions(const std::string& line, std::set<std::string>* options) {
  for (size_t at = line.find('*'); at != std::string::npos; at = line.find('*', at + 1)) {
    // A star with no dash after it is passed over, and the search goes on from the next star.
    if (at + 1 >= line.size() || line[at + 1] != '-') continue;
    size_t end = at + 1;
    while (end < line.size() && IsOptionCharacter(line[end])) ++end;
    // The word must run unbroken to its closing star, so bold text with a space or capital in it
    // is not taken.
    if (end == line.size() || line[end] != '*') continue;
    options->insert(line.substr(at + 1, end - at - 1));
    at = end;  // the closing star opens no other word
  }
}

}  // namespace

std::set<std::string> OptionsOfManPage(const std::string& page) {
  const std::vector<std::string> lines = LinesOf(page);
  std::set<std::string> options;
  // Written as i + 1 because each item needs a following line, and because size() - 1 would wrap
  // round on an empty page.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // A bold option counts only when the next line starts with a tab, which tells an item from a
    // mention in running text.
    if (lines[i].rfind("*-", 0) != 0 || lines[i + 1].rfind('\t', 0) != 0) continue;
    AddBoldOptions(lines[i], &options);
  }
  return options;
}

std::set<std::string> OptionsOfCompletionList(const std::string& list) {
  std::set<std::string> options;
  for (const std::string& line : LinesOf(list))
    if (!line.empty()) options.insert(line.substr(0, line.find(' ')));
  return options;
}

std::vector<std::vector<std::string>> OptionsOfProgram(const std::string& program) {
  const ProgramResult run = RunProgram({std::string(PROGRAMS_DIR) + "/" + program, "--complete"});
  EXPECT_EQ(run.status, 0) << program << ": " << run.err;
  std::vector<std::vector<std::string>> options;
  bool afterLetter = false;  // a letter's line is followed by its long name's
  for (const std::string& line : LinesOf(run.out)) {
    if (line.empty()) continue;
    const std::string spelling = line.substr(0, line.find(' '));
    // Starts out false, so back() is not reached while the list is empty. The lines "-r",
    // "--recursive", "--boot" give {"-r", "--recursive"} and {"--boot"}; a letter without a long
    // name would take in the next option.
    if (afterLetter)
      options.back().push_back(spelling);
    else
      options.push_back({spelling});
    afterLetter = spelling.rfind("--", 0) != 0;
  }
  return options;
}
