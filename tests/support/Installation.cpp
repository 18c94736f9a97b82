// SPDX-License-Identifier: MIT
#include "tests/support/Installation.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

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
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<std::string> FolderNames(const std::string& folder, bool withHidden) {
  std::vector<std::string> names;
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (const struct dirent* item = ::readdir(listing)) {
      const std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      if (withHidden || name[0] != '.') names.push_back(name);
    }
    ::closedir(listing);
  }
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
    if (start == std::string::npos || start == 0 || line[start] != '-') continue;
    for (size_t at = start; at < line.size() && line[at] == '-';) {
      const size_t end = line.find_first_of(" ,=", at);
      options.insert(line.substr(at, end - at));
      if (end == std::string::npos || line.compare(end, 2, ", ") != 0) break;
      at = end + 2;
    }
  }
  return options;
}
