// SPDX-License-Identifier: MIT
// catattr: prints one attribute of files, decoded.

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

// Reads one named attribute from one or more files and prints it, either decoded on a labelled
// line or as bare bytes. main takes the first operand as the name and hands the others to
// PrintAttribute with the raw flag. Values go to stdout and errors to stderr, so redirected output
// holds no messages. A false result from PrintAttribute marks that file as failed.
constexpr char kProgram[] = "catattr";
constexpr char kVersion[] = "catattr (inbox-import) " INBOX_IMPORT_VERSION "\n";
constexpr char kUsage[] =
    "Usage: catattr [-r] [--] NAME FILE...\n"
    "Prints the attribute NAME of each FILE as \"FILE : TYPE : VALUE\":\n"
    "strings as text, an int32 in decimal, a time in decimal and as a local\n"
    "date, other values as hexadecimal bytes.\n"
    "\n";
constexpr char kUsageEnd[] =
    "\n"
    "Exit status: 0 when the attribute of every FILE was printed, 1 when a\n"
    "FILE or its attribute is missing or unreadable, 2 for a wrong command\n"
    "line.\n";

// Whether only the value's bytes are written (-r).
const OptionEntry<bool> kOptions[] = {
    {{'r', "raw", nullptr, "write only the value's bytes, as stored"},
     [](bool* raw, const char*) { return *raw = true, Done(); }},
    {{'h', kHelpName, nullptr, "show this text and exit"}, nullptr},
    {{0, kVersionName, nullptr, "show the version and exit"}, nullptr},
};

bool PrintAttribute(const char* name, const char* path, bool raw) {
  const entry_ref ref(path);
  BNode node(&ref);
  if (node.InitCheck() != B_OK) {
    fprintf(stderr, "catattr: %s: %s\n", ShownText(path).c_str(), StatusText(node.InitCheck()));
    return false;
  }
  // Filled in by ReadAttrValue, so it may be used only once the status checks below have passed.
  type_code type;
  std::string value;
  status_t status = node.ReadAttrValue(name, &type, &value);
  // A missing attribute gets its own wording, apart from other read errors, but counts as a
  // failure just the same.
  if (status == B_ENTRY_NOT_FOUND) {
    fprintf(stderr, "catattr: %s: no attribute \"%s\"\n", ShownText(path).c_str(),
            ShownText(name).c_str());
    return false;
  }
  if (status != B_OK) {
    fprintf(stderr, "catattr: %s: %s: %s\n", ShownText(path).c_str(), ShownText(name).c_str(),
            StatusText(status));
    return false;
  }
  if (raw) {
    // Nothing is added around the value, not even a newline, so the values of several files run
    // together. fwrite takes an explicit length because a value can hold NUL bytes, at which
    // printf's %s would stop.
    const std::string shown = OnOutput(value);
    fwrite(shown.data(), 1, shown.size(), stdout);
  } else {
    // The stored type code both names the type and decides how ValueText decodes the bytes.
    printf("%s : %s : %s\n", OnOutput(path).c_str(), TypeKeyword(type).c_str(),
           OnOutput(ValueText(type, value)).c_str());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const ProgramCommandLine commandLine = {kProgram,         kVersion,  kUsage,
                                          RowsOf(kOptions), kUsageEnd, {true, '='}};
  bool raw = false;
  std::vector<std::string> operands;
  if (const Parsed parsed =
          ReadCommandLine(argc, argv, commandLine, TakerOf(kOptions, &raw), &operands);
      parsed.ExitNow())
    return parsed.ExitStatus();
  if (operands.empty()) return SayUsageError(commandLine, "no NAME and FILE given");
  if (operands.size() == 1) return SayUsageError(commandLine, "no FILE given");
  // Points into operands, which must stay unchanged while the files are handled.
  const char* name = operands[0].c_str();
  // Operand 0 is NAME, so the files start at index 1.
  return ForEachFile(operands, 1,
                     [&](const char* path) { return PrintAttribute(name, path, raw); });
}
