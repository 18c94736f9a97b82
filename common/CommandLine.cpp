// SPDX-License-Identifier: MIT
#include "common/CommandLine.h"

#include <cstdio>
#include <cstring>

namespace {

// The hidden option the shell completions ask with. Only alone and
// spelled out: as an option among the rest it would make abbreviations
// of the program's own ambiguous ("--c" for --crlf).
constexpr char kComplete[] = "--complete";

// The row getopt_long's value `code` stands for.
size_t RowOf(const ProgramCommandLine& program, int code) {
  if (code >= kLongOnlyCode) return static_cast<size_t>(code - kLongOnlyCode);
  size_t row = 0;
  while (program.rows[row].name == nullptr || program.rows[row].letter != code) ++row;
  return row;
}

void SayTryHelp(const ProgramCommandLine& program) {
  fprintf(stderr, "Try '%s --help' for more information.\n", program.program);
}

// What a command line asks of the program beyond its own options.
struct Asked {
  bool help = false;
  bool version = false;
};

// Takes the option getopt_long gave as `code`: not done, with the message
// to say, when `take` refuses its value.
Done TakeOption(const ProgramCommandLine& program, const OptionTaker& take, int code,
                Asked* asked) {
  const size_t row = RowOf(program, code);
  const std::string name = program.rows[row].name;
  if (name == kHelpName)
    asked->help = true;
  else if (name == kVersionName)
    asked->version = true;
  else
    return take(row, optarg);
  return Done();
}

// Writes what was asked for on standard output. Returns false when
// nothing was.
bool Answer(const ProgramCommandLine& program, const Asked& asked) {
  if (asked.help)
    fputs(UsageText(program).c_str(), stdout);
  else if (asked.version)
    fputs(program.version, stdout);
  return asked.help || asked.version;
}

}  // namespace

std::string UsageText(const ProgramCommandLine& program) {
  return program.usage + OptionHelp(program.rows, program.layout) + program.usageEnd;
}

Parsed ReadCommandLine(int argc, char** argv, const ProgramCommandLine& program,
                       const OptionTaker& take, std::vector<std::string>* operands) {
  std::string name = program.program;
  std::vector<char*> arguments(argv, argv + argc);
  if (!arguments.empty()) arguments[0] = name.data();
  arguments.push_back(nullptr);
  const std::string letters =
      (program.optionsEndAtOperand ? "+" : "") + OptionLetters(program.rows);
  const std::vector<option> longOptions = LongOptions(program.rows);
  if (argc == 2 && std::strcmp(argv[1], kComplete) == 0) {
    fputs(OptionCompletions(program.rows).c_str(), stdout);
    return Parsed::Exit(0);
  }

  optind = 0;  // a fresh scan, should a command line have been read before
  opterr = 1;  // getopt_long says what it cannot take, in its own words
  Asked asked;
  for (int c; (c = getopt_long(argc, arguments.data(), letters.c_str(), longOptions.data(),
                               nullptr)) != -1;) {
    if (c == '?' || c == ':') {
      SayTryHelp(program);
      return Parsed::Exit(kUsageError);
    }
    if (const Done taken = TakeOption(program, take, c, &asked); !taken.Ok())
      return Parsed::Exit(SayUsageError(program, taken.Why()));
  }
  for (int i = optind; i < argc; ++i) operands->push_back(arguments[i]);
  if (Answer(program, asked)) return Parsed::Exit(0);
  return Parsed::GoOn();
}

int SayUsageError(const ProgramCommandLine& program, const std::string& message) {
  fprintf(stderr, "%s: %s\n", program.program, message.c_str());
  SayTryHelp(program);
  return kUsageError;
}
