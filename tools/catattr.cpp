// catattr: prints one attribute of files, decoded.
#include <getopt.h>

#include <cstdio>
#include <string>

#include "AttributeText.h"
#include "Entry.h"
#include "Node.h"
#include "ToolCommandLine.h"

namespace {

constexpr char kProgram[] = "catattr";
constexpr char kUsage[] =
    "Usage: catattr [-r] [--] NAME FILE...\n"
    "Prints the attribute NAME of each FILE as \"FILE : TYPE : VALUE\":\n"
    "strings as text, an int32 in decimal, a time in decimal and as a local\n"
    "date, other values as hexadecimal bytes.\n"
    "\n"
    "  -r, --raw      write only the value's bytes, as stored\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the attribute of every FILE was printed, 1 when a\n"
    "FILE or its attribute is missing or unreadable, 2 for a wrong command\n"
    "line.\n";

struct CatOptions {
  bool raw = false;
  bool help = false;
  bool version = false;
  int firstOperand = 0;  // index in argv of NAME
};

// Reads the options; false (getopt_long has said why) for a wrong one.
bool ParseOptions(int argc, char** argv, CatOptions* options) {
  static const option kLongOptions[] = {
      {"raw", no_argument, nullptr, 'r'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  for (int c; (c = getopt_long(argc, argv, "rh", kLongOptions, nullptr)) != -1;) {
    switch (c) {
      case 'r':
        options->raw = true;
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
  options->firstOperand = optind;
  return true;
}

bool PrintAttribute(const char* name, const char* path, bool raw) {
  const entry_ref ref(path);
  BNode node(&ref);
  if (node.InitCheck() != B_OK) {
    fprintf(stderr, "catattr: %s: %s\n", path, StatusText(node.InitCheck()));
    return false;
  }
  type_code type;
  std::string value;
  status_t status = node.ReadAttrValue(name, &type, &value);
  if (status == B_ENTRY_NOT_FOUND) {
    fprintf(stderr, "catattr: %s: no attribute \"%s\"\n", path, name);
    return false;
  }
  if (status != B_OK) {
    fprintf(stderr, "catattr: %s: %s: %s\n", path, name, StatusText(status));
    return false;
  }
  if (raw)
    fwrite(value.data(), 1, value.size(), stdout);
  else
    printf("%s : %s : %s\n", path, TypeKeyword(type).c_str(), ValueText(type, value).c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  argv[0] = const_cast<char*>(kProgram);  // getopt_long names the program by it
  CatOptions options;
  if (!ParseOptions(argc, argv, &options)) return ToolUsageError(kProgram, nullptr);
  if (options.help) {
    fputs(kUsage, stdout);
    return kToolSucceeded;
  }
  if (options.version) {
    PrintToolVersion(kProgram);
    return kToolSucceeded;
  }
  const int first = options.firstOperand;
  if (first >= argc) return ToolUsageError(kProgram, "no NAME and FILE given");
  if (first + 1 >= argc) return ToolUsageError(kProgram, "no FILE given");
  bool allPrinted = true;
  for (int i = first + 1; i < argc; ++i)
    allPrinted = PrintAttribute(argv[first], argv[i], options.raw) && allPrinted;
  return allPrinted ? kToolSucceeded : kToolFileFailed;
}
