// listattr: lists the attributes of files, with -l their values too.
#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AttributeText.h"
#include "Entry.h"
#include "Node.h"
#include "ToolCommandLine.h"

namespace {

constexpr char kProgram[] = "listattr";
constexpr char kUsage[] =
    "Usage: listattr [-l] [--] FILE...\n"
    "Lists each attribute of each FILE: its type, its size in bytes and its\n"
    "name, sorted by name.\n"
    "\n"
    "  -l, --long     show each value too, decoded as catattr shows it\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when every FILE was listed, 1 when some could not be,\n"
    "2 for a wrong command line.\n";

struct ListOptions {
  bool withValues = false;
  bool help = false;
  bool version = false;
  int firstFile = 0;  // index in argv
};

// Reads the options; false (getopt_long has said why) for a wrong one.
bool ParseOptions(int argc, char** argv, ListOptions* options) {
  static const option kLongOptions[] = {
      {"long", no_argument, nullptr, 'l'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  for (int c; (c = getopt_long(argc, argv, "lh", kLongOptions, nullptr)) != -1;) {
    switch (c) {
      case 'l':
        options->withValues = true;
        break;
      case 'h':
        options->help = true;
        break;
      case 'V':
        options->version = true;
        break;
      default:
        return false;
    }
  }
  options->firstFile = optind;
  return true;
}

bool ListFile(const char* path, bool withValues) {
  const entry_ref ref(path);
  BNode node(&ref);
  if (node.InitCheck() != B_OK) {
    fprintf(stderr, "listattr: %s: %s\n", path, StatusText(node.InitCheck()));
    return false;
  }
  std::vector<std::string> names;
  status_t status = node.GetAttrNames(&names);
  if (status != B_OK) {
    fprintf(stderr, "listattr: %s: %s\n", path, StatusText(status));
    return false;
  }
  std::sort(names.begin(), names.end());
  printf("%s:\n", path);
  printf("  %-12s %8s  %s\n", "Type", "Size", "Name");
  bool complete = true;
  for (const std::string& name : names) {
    type_code type;
    std::string value;
    status = node.ReadAttrValue(name.c_str(), &type, &value);
    if (status != B_OK) {
      fprintf(stderr, "listattr: %s: %s: %s\n", path, name.c_str(), StatusText(status));
      complete = false;
      continue;
    }
    printf("  %-12s %8zu  \"%s\"", TypeName(type).c_str(), value.size(), name.c_str());
    if (withValues) printf("  = %s", ValueText(type, value).c_str());
    printf("\n");
  }
  return complete;
}

}  // namespace

int main(int argc, char** argv) {
  argv[0] = const_cast<char*>(kProgram);  // getopt_long names the program by it
  ListOptions options;
  if (!ParseOptions(argc, argv, &options)) return ToolUsageError(kProgram, nullptr);
  if (options.help) {
    fputs(kUsage, stdout);
    return kToolSucceeded;
  }
  if (options.version) {
    PrintToolVersion(kProgram);
    return kToolSucceeded;
  }
  if (options.firstFile >= argc) return ToolUsageError(kProgram, "no FILE given");
  bool allListed = true;
  for (int i = options.firstFile; i < argc; ++i)
    allListed = ListFile(argv[i], options.withValues) && allListed;
  return allListed ? kToolSucceeded : kToolFileFailed;
}
