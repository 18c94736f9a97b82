// SPDX-License-Identifier: MIT
// addattr: gives files an attribute.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Entry.h"
#include "platform/Node.h"
#include "tools/ToolCommandLine.h"
#include "tools/TypeNames.h"

namespace {

// Stores one value as an attribute of one or more files. main reads the options, then takes NAME,
// VALUE and the files from the operands; EncodeValue turns VALUE into bytes once, and
// StoreAttribute writes those same bytes to a file. The chosen type entry links the steps: its
// layout steers the encoding and its code is written with the attribute. Encoding comes before the
// first write, so a VALUE that does not fit its type changes no file.
constexpr char kProgram[] = "addattr";
constexpr char kVersion[] = "addattr (inbox-import) " INBOX_IMPORT_VERSION "\n";
constexpr char kUsage[] =
    "Usage: addattr [-t TYPE] [--] NAME VALUE FILE...\n"
    "Stores VALUE as the attribute NAME of each FILE, replacing what NAME\n"
    "held. TYPE is string (the default; stored with its NUL), mime (a MIME\n"
    "type, likewise), int32 or time (a decimal number, stored as 4 bytes in\n"
    "the machine's order). Options come before NAME, so a VALUE may begin\n"
    "with '-'.\n"
    "\n";
constexpr char kUsageEnd[] =
    "\n"
    "Exit status: 0 when every FILE got the attribute, 1 when some did not,\n"
    "2 for a wrong command line or a VALUE that is not of TYPE.\n";

// Takes -t/--type: not done for a type the tools do not know.
Done TakeType(const char* keyword, const AttributeType** type) {
  *type = TypeByKeyword(keyword);
  // An unknown keyword leaves *type null, and main dereferences the pointer after parsing, so the
  // Not result has to be what ends the run.
  if (*type != nullptr) return Done();
  return Done::Not(std::string("unknown type \"") + keyword + "\" (one of " + TypeKeywords(", ") +
                   ")");
}

// The type VALUE is stored as (-t).
const OptionEntry<const AttributeType*> kOptions[] = {
    {{'t', "type", "TYPE", "the type of VALUE"},
     [](const AttributeType** type, const char* keyword) { return TakeType(keyword, type); }},
    {{'h', kHelpName, nullptr, "show this text and exit"}, nullptr},
    {{0, kVersionName, nullptr, "show the version and exit"}, nullptr},
};

// The bytes stored for `text` as a value of `type`; false when the text is
// not one.
bool EncodeValue(const AttributeType& type, const char* text, std::string* bytes) {
  // The terminating NUL is counted in: "abc" gives 4 bytes and an empty VALUE gives 1.
  if (type.layout == ValueLayout::kText) {
    bytes->assign(text, std::strlen(text) + 1);
    return true;
  }
  char* end = nullptr;
  // strtol reports overflow through errno but does not reset it on success, so a stale value would
  // reject a good number.
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  // Empty text fails on end == text, and "12x" on the leftover x. The range test matters where
  // long has 64 bits: 2147483648 parses without an error there, yet is one above INT32_MAX.
  if (errno != 0 || end == text || *end != '\0' || number < INT32_MIN || number > INT32_MAX)
    return false;
  const int32 value = static_cast<int32>(number);
  bytes->assign(reinterpret_cast<const char*>(&value), sizeof(value));
  return true;
}

bool StoreAttribute(const char* path, const char* name, type_code code, const std::string& bytes) {
  const entry_ref ref(path);
  BNode node(&ref);
  // A node that could not be opened puts its status in written, so both kinds of failure share the
  // report below.
  const ssize_t written = node.InitCheck() == B_OK
                              ? node.WriteAttr(name, code, 0, bytes.data(), bytes.size())
                              : node.InitCheck();
  // A short write fails too; its count is not a negative status, so it is reported as B_ERROR.
  if (written == static_cast<ssize_t>(bytes.size())) return true;
  fprintf(stderr, "%s: %s: %s\n", kProgram, path,
          StatusText(written < 0 ? static_cast<status_t>(written) : B_ERROR));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // "+": the options end at NAME, so that a negative VALUE is not one.
  const ProgramCommandLine commandLine = {kProgram,  kVersion,    kUsage, RowsOf(kOptions),
                                          kUsageEnd, {true, '='}, true};
  const AttributeType* type = TypeByKeyword("string");
  std::vector<std::string> operands;
  if (const Parsed parsed =
          ReadCommandLine(argc, argv, commandLine, TakerOf(kOptions, &type), &operands);
      parsed.ExitNow())
    return parsed.ExitStatus();
  if (operands.size() < 3) return SayUsageError(commandLine, "NAME, VALUE and a FILE are needed");
  const char* name = operands[0].c_str();
  const char* value = operands[1].c_str();
  std::string bytes;
  if (!EncodeValue(*type, value, &bytes)) {
    fprintf(stderr, "%s: cannot store \"%s\" as %s\n", kProgram, value, type->keyword);
    return kUsageError;
  }
  // Index 2 is the first FILE, after NAME and VALUE.
  return ForEachFile(
      operands, 2, [&](const char* path) { return StoreAttribute(path, name, type->code, bytes); });
}
