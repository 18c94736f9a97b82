// catattr: prints one attribute of files, decoded.
#include <cstdio>
#include <cstring>
#include <string>

#include "AttributeText.h"
#include "Entry.h"
#include "Node.h"

namespace {

const char kUsage[] =
    "Usage: catattr [-r] NAME FILE...\n"
    "Prints the attribute NAME of each FILE as \"FILE : TYPE : VALUE\":\n"
    "strings as text, an int32 in decimal, a time in decimal and as a local\n"
    "date, other values as hexadecimal bytes. With -r (--raw) only the\n"
    "value's bytes are written, as stored.\n";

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
  bool raw = false;
  int first = 1;
  for (; first < argc && argv[first][0] == '-'; ++first) {
    if (std::strcmp(argv[first], "--") == 0) {
      ++first;
      break;
    }
    if (std::strcmp(argv[first], "-r") == 0 || std::strcmp(argv[first], "--raw") == 0) {
      raw = true;
    } else if (std::strcmp(argv[first], "-h") == 0 || std::strcmp(argv[first], "--help") == 0) {
      fputs(kUsage, stdout);
      return 0;
    } else {
      fprintf(stderr, "catattr: unknown option %s\n%s", argv[first], kUsage);
      return 2;
    }
  }
  if (argc - first < 2) {
    fputs(kUsage, stderr);
    return 2;
  }
  bool allPrinted = true;
  for (int i = first + 1; i < argc; ++i)
    allPrinted = PrintAttribute(argv[first], argv[i], raw) && allPrinted;
  return allPrinted ? 0 : 1;
}
