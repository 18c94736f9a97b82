// SPDX-License-Identifier: MIT
#include "common/CommandLine.h"

#include <cstdio>

#include "common/DisplayText.h"

namespace {

// The values getopt_long gives --help and --version; --version has no
// letter, so its value lies far beyond those of any program's own.
constexpr int kHelp = 'h';
constexpr int kVersion = 0x10000;

// The program's letters and 'h'. For the short words a ':' leads (after
// a "+"): getopt_long then says nothing itself, and gives ':' for a
// missing value and '?' for an unknown option.
std::string Letters(const ProgramCommandLine& program) {
  std::string letters = program.shortOptions;
  if (program.words == UsageErrorWords::kShort)
    letters.insert(letters.rfind('+', 0) == 0 ? 1 : 0, ":");
  return letters + "h";
}

std::vector<option> LongOptions(const ProgramCommandLine& program) {
  std::vector<option> longOptions = program.longOptions;
  longOptions.push_back({"help", no_argument, nullptr, kHelp});
  longOptions.push_back({"version", no_argument, nullptr, kVersion});
  longOptions.push_back({nullptr, 0, nullptr, 0});
  return longOptions;
}

void SayTryHelp(const ProgramCommandLine& program) {
  if (program.words == UsageErrorWords::kShort)
    fprintf(stderr, "Try '%s --help'.\n", program.program);
  else
    fprintf(stderr, "Try '%s --help' for more information.\n", program.program);
}

// Says what getopt_long found wrong (`fault`, '?' or ':'), when it has
// not said so itself. Returns kUsageError.
int SayOptionFault(const ProgramCommandLine& program, int fault, char* const* arguments) {
  if (program.words == UsageErrorWords::kGetopt) {
    SayTryHelp(program);
    return kUsageError;
  }
  // A short option is named by its letter; a long one by the argument,
  // which getopt_long has just stepped over.
  const std::string option = optopt > 0 && optopt < 256
                                 ? std::string("-") + static_cast<char>(optopt)
                                 : std::string(arguments[optind - 1]);
  return SayUsageError(program, ShownText(fault == ':' ? "option " + option + " needs a value"
                                                       : "unknown option " + option));
}

}  // namespace

Parsed ReadCommandLine(int argc, char** argv, const ProgramCommandLine& program,
                       const OptionTaker& take, std::vector<std::string>* operands) {
  std::string name = program.program;
  std::vector<char*> arguments(argv, argv + argc);
  if (!arguments.empty()) arguments[0] = name.data();
  arguments.push_back(nullptr);
  const std::string letters = Letters(program);
  const std::vector<option> longOptions = LongOptions(program);

  optind = 0;  // a fresh scan, should a command line have been read before
  opterr = program.words == UsageErrorWords::kGetopt;
  bool help = false;
  bool version = false;
  for (int c; (c = getopt_long(argc, arguments.data(), letters.c_str(), longOptions.data(),
                               nullptr)) != -1;) {
    if (c == kHelp) {
      help = true;
    } else if (c == kVersion) {
      version = true;
    } else if (c == '?' || c == ':') {
      return Parsed::Exit(SayOptionFault(program, c, arguments.data()));
    } else if (const Done taken = take(c, optarg); !taken.Ok()) {
      return Parsed::Exit(SayUsageError(program, taken.Why()));
    }
  }
  for (int i = optind; i < argc; ++i) operands->push_back(arguments[i]);
  if (help || version) {
    fputs(help ? program.usage : program.version, stdout);
    return Parsed::Exit(0);
  }
  return Parsed::GoOn();
}

int SayUsageError(const ProgramCommandLine& program, const std::string& message) {
  fprintf(stderr, "%s: %s\n", program.program, message.c_str());
  SayTryHelp(program);
  return kUsageError;
}
