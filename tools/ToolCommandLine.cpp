#include "ToolCommandLine.h"

#include <cstdio>
#include <string>

namespace {

// The values getopt_long gives --help and --version; --version has no
// letter, so its value lies beyond any a tool's own option could have.
constexpr int kHelp = 'h';
constexpr int kVersion = 0x100;

void PrintVersion(const char* program) {
  printf("%s (inbox-import) %s\n", program, INBOX_IMPORT_VERSION);
}

}  // namespace

ToolStart ReadToolOptions(int argc, char** argv, const ToolCommandLine& tool,
                          const ToolOptionTaker& take) {
  argv[0] = const_cast<char*>(tool.program);  // getopt_long names the program by it
  const std::string letters = std::string(tool.shortOptions) + "h";
  std::vector<option> longOptions = tool.longOptions;
  longOptions.push_back({"help", no_argument, nullptr, kHelp});
  longOptions.push_back({"version", no_argument, nullptr, kVersion});
  longOptions.push_back({nullptr, 0, nullptr, 0});

  bool help = false;
  bool version = false;
  for (int c; (c = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr)) != -1;) {
    if (c == kHelp) {
      help = true;
    } else if (c == kVersion) {
      version = true;
    } else if (c == '?' || c == ':' || !take(c, optarg)) {
      return {true, ToolUsageError(tool.program, nullptr), 0};
    }
  }
  if (help) fputs(tool.usage, stdout);
  if (!help && version) PrintVersion(tool.program);
  return {help || version, kToolSucceeded, optind};
}

int ToolUsageError(const char* program, const char* message) {
  if (message != nullptr) fprintf(stderr, "%s: %s\n", program, message);
  fprintf(stderr, "Try '%s --help' for more information.\n", program);
  return kToolUsageError;
}

int ForEachFile(int argc, char** argv, int first,
                const std::function<bool(const char* path)>& handle) {
  bool allHandled = true;
  for (int i = first; i < argc; ++i) allHandled = handle(argv[i]) && allHandled;
  return allHandled ? kToolSucceeded : kToolFileFailed;
}
