// addattr: gives files an attribute.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Entry.h"
#include "Node.h"

namespace {

const char kUsage[] =
    "Usage: addattr [-t TYPE] NAME VALUE FILE...\n"
    "Stores VALUE as the attribute NAME of each FILE. TYPE is string (the\n"
    "default; stored with its NUL), mime (a MIME type, likewise), int32 or\n"
    "time (a decimal number, stored as 4 bytes in the machine's order).\n";

bool EncodeValue(const std::string& type, const char* text, type_code* code, std::string* bytes) {
  if (type == "string" || type == "mime") {
    *code = type == "string" ? B_STRING_TYPE : B_MIME_STRING_TYPE;
    bytes->assign(text, std::strlen(text) + 1);
    return true;
  }
  if (type == "int32" || type == "time") {
    *code = type == "int32" ? B_INT32_TYPE : B_TIME_TYPE;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || number < INT32_MIN || number > INT32_MAX)
      return false;
    const int32 value = static_cast<int32>(number);
    bytes->assign(reinterpret_cast<const char*>(&value), sizeof(value));
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string type = "string";
  int first = 1;
  if (first < argc &&
      (std::strcmp(argv[first], "-h") == 0 || std::strcmp(argv[first], "--help") == 0)) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (first + 1 < argc && std::strcmp(argv[first], "-t") == 0) {
    type = argv[first + 1];
    first += 2;
  }
  if (argc - first < 3) {
    fputs(kUsage, stderr);
    return 2;
  }
  const char* name = argv[first];
  type_code code;
  std::string bytes;
  if (!EncodeValue(type, argv[first + 1], &code, &bytes)) {
    fprintf(stderr, "addattr: cannot store \"%s\" as %s\n", argv[first + 1], type.c_str());
    return 2;
  }
  bool allStored = true;
  for (int i = first + 2; i < argc; ++i) {
    const entry_ref ref(argv[i]);
    BNode node(&ref);
    ssize_t written = node.InitCheck() == B_OK
                          ? node.WriteAttr(name, code, 0, bytes.data(), bytes.size())
                          : node.InitCheck();
    if (written != static_cast<ssize_t>(bytes.size())) {
      fprintf(stderr, "addattr: %s: %s\n", argv[i],
              StatusText(written < 0 ? static_cast<status_t>(written) : B_ERROR));
      allStored = false;
    }
  }
  return allStored ? 0 : 1;
}
