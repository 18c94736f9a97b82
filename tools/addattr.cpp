// addattr: gives files an attribute.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Entry.h"
#include "Node.h"
#include "ToolCommandLine.h"
#include "TypeNames.h"

namespace {

constexpr char kProgram[] = "addattr";
constexpr char kUsage[] =
    "Usage: addattr [-t TYPE] [--] NAME VALUE FILE...\n"
    "Stores VALUE as the attribute NAME of each FILE, replacing what NAME\n"
    "held. TYPE is string (the default; stored with its NUL), mime (a MIME\n"
    "type, likewise), int32 or time (a decimal number, stored as 4 bytes in\n"
    "the machine's order). Options come before NAME, so a VALUE may begin\n"
    "with '-'.\n"
    "\n"
    "  -t, --type=TYPE  the type of VALUE\n"
    "  -h, --help       show this text and exit\n"
    "      --version    show the version and exit\n"
    "\n"
    "Exit status: 0 when every FILE got the attribute, 1 when some did not,\n"
    "2 for a wrong command line or a VALUE that is not of TYPE.\n";

struct AddOptions {
  const AttributeType* type = TypeByKeyword("string");
  bool help = false;
  bool version = false;
  int firstOperand = 0;  // index in argv of NAME
};

// Reads the options; false for a wrong one, said on standard error.
bool ParseOptions(int argc, char** argv, AddOptions* options) {
  static const option kLongOptions[] = {
      {"type", required_argument, nullptr, 't'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  // "+": the options end at NAME, so that a negative VALUE is not one.
  for (int c; (c = getopt_long(argc, argv, "+t:h", kLongOptions, nullptr)) != -1;) {
    switch (c) {
      case 't':
        options->type = TypeByKeyword(optarg);
        if (options->type == nullptr) {
          fprintf(stderr, "%s: unknown type \"%s\" (one of %s)\n", kProgram, optarg,
                  TypeKeywords(", ").c_str());
          return false;
        }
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

// The bytes stored for `text` as a value of `type`; false when the text is
// not one.
bool EncodeValue(const AttributeType& type, const char* text, std::string* bytes) {
  if (type.layout == ValueLayout::kText) {
    bytes->assign(text, std::strlen(text) + 1);
    return true;
  }
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || number < INT32_MIN || number > INT32_MAX)
    return false;
  const int32 value = static_cast<int32>(number);
  bytes->assign(reinterpret_cast<const char*>(&value), sizeof(value));
  return true;
}

bool StoreAttribute(const char* path, const char* name, type_code code, const std::string& bytes) {
  const entry_ref ref(path);
  BNode node(&ref);
  const ssize_t written = node.InitCheck() == B_OK
                              ? node.WriteAttr(name, code, 0, bytes.data(), bytes.size())
                              : node.InitCheck();
  if (written == static_cast<ssize_t>(bytes.size())) return true;
  fprintf(stderr, "%s: %s: %s\n", kProgram, path,
          StatusText(written < 0 ? static_cast<status_t>(written) : B_ERROR));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  argv[0] = const_cast<char*>(kProgram);  // getopt_long names the program by it
  AddOptions options;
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
  if (argc - first < 3) return ToolUsageError(kProgram, "NAME, VALUE and a FILE are needed");
  const char* name = argv[first];
  std::string bytes;
  if (!EncodeValue(*options.type, argv[first + 1], &bytes)) {
    fprintf(stderr, "%s: cannot store \"%s\" as %s\n", kProgram, argv[first + 1],
            options.type->keyword);
    return kToolUsageError;
  }
  bool allStored = true;
  for (int i = first + 2; i < argc; ++i)
    allStored = StoreAttribute(argv[i], name, options.type->code, bytes) && allStored;
  return allStored ? kToolSucceeded : kToolFileFailed;
}
