// SPDX-License-Identifier: MIT
// listattr: lists the attributes of files, with -l their values too.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/DisplayText.h"
#include "platform/Entry.h"
#include "platform/Node.h"
#include "tools/AttributeText.h"
#include "tools/ToolCommandLine.h"
#include "tools/ToolOutput.h"

namespace {

// Prints a table of the attributes of each file, with the decoded values when -l is given. main
// treats every operand as a file and passes it to ListFile, which collects the names, sorts them
// and then reads the attributes one by one. A failure on one attribute is reported and remembered
// while the rest are still listed, so a file can give a partial table and still count as failed.
constexpr char kProgram[] = "listattr";
constexpr char kVersion[] = "listattr (inbox-import) " INBOX_IMPORT_VERSION "\n";
constexpr char kUsage[] =
    "Usage: listattr [-l] [--] FILE...\n"
    "Lists each attribute of each FILE: its type, its size in bytes and its\n"
    "name, sorted by name.\n"
    "\n";
constexpr char kUsageEnd[] =
    "\n"
    "Exit status: 0 when every FILE was listed, 1 when some could not be,\n"
    "2 for a wrong command line.\n";

// Whether each value is shown too (-l).
const OptionEntry<bool> kOptions[] = {
    {{'l', "long", nullptr, "show each value too, decoded as catattr shows it"},
     [](bool* withValues, const char*) { return *withValues = true, Done(); }},
    {{'h', kHelpName, nullptr, "show this text and exit"}, nullptr},
    {{0, kVersionName, nullptr, "show the version and exit"}, nullptr},
};

bool ListFile(const char* path, bool withValues) {
  const entry_ref ref(path);
  BNode node(&ref);
  if (node.InitCheck() != B_OK) {
    fprintf(stderr, "listattr: %s: %s\n", ShownText(path).c_str(), StatusText(node.InitCheck()));
    return false;
  }
  std::vector<std::string> names;
  status_t status = node.GetAttrNames(&names);
  if (status != B_OK) {
    fprintf(stderr, "listattr: %s: %s\n", ShownText(path).c_str(), StatusText(status));
    return false;
  }
  // Gives a stable order whatever order the names arrive in. The comparison is by character code,
  // so "Zoo" comes before "apple".
  std::sort(names.begin(), names.end());
  // Printed only after the names were read, so a file that fails earlier leaves no heading on
  // stdout. A file without attributes gets the headings alone and counts as listed.
  printf("%s:\n", OnOutput(path).c_str());
  printf("  %-12s %8s  %s\n", "Type", "Size", "Name");
  bool complete = true;
  for (const std::string& name : names) {
    type_code type;
    std::string value;
    // The value is read even without -l, because its length supplies the Size column.
    status = node.ReadAttrValue(name.c_str(), &type, &value);
    if (status != B_OK) {
      fprintf(stderr, "listattr: %s: %s: %s\n", ShownText(path).c_str(), ShownText(name).c_str(),
              StatusText(status));
      complete = false;
      continue;
    }
    // The widths match the heading above; a type name longer than 12 characters pushes its row to
    // the right. The size counts stored bytes, not decoded text: a string "abc" kept with its NUL
    // shows 4.
    printf("  %-12s %8zu  \"%s\"", TypeName(type).c_str(), value.size(), OnOutput(name).c_str());
    // Continues the same row, which is why the newline is printed separately afterwards.
    if (withValues) printf("  = %s", OnOutput(ValueText(type, value)).c_str());
    printf("\n");
  }
  return complete;
}

}  // namespace

int main(int argc, char** argv) {
  const ProgramCommandLine commandLine = {kProgram,         kVersion,  kUsage,
                                          RowsOf(kOptions), kUsageEnd, {true, '='}};
  bool withValues = false;
  std::vector<std::string> operands;
  if (const Parsed parsed =
          ReadCommandLine(argc, argv, commandLine, TakerOf(kOptions, &withValues), &operands);
      parsed.ExitNow())
    return parsed.ExitStatus();
  if (operands.empty()) return SayUsageError(commandLine, "no FILE given");
  return ForEachFile(operands, 0, [&](const char* path) { return ListFile(path, withValues); });
}
