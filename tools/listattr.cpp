// listattr: lists the attributes of files, with -l their values too.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AttributeText.h"
#include "Entry.h"
#include "Node.h"

namespace {

const char kUsage[] =
    "Usage: listattr [-l] FILE...\n"
    "Lists each attribute of each FILE: its type, its size in bytes and its\n"
    "name. With -l (--long) its value follows, decoded as catattr shows it.\n";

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
  bool withValues = false;
  int first = 1;
  for (; first < argc && argv[first][0] == '-'; ++first) {
    if (std::strcmp(argv[first], "--") == 0) {
      ++first;
      break;
    }
    if (std::strcmp(argv[first], "-l") == 0 || std::strcmp(argv[first], "--long") == 0) {
      withValues = true;
    } else if (std::strcmp(argv[first], "-h") == 0 || std::strcmp(argv[first], "--help") == 0) {
      fputs(kUsage, stdout);
      return 0;
    } else {
      fprintf(stderr, "listattr: unknown option %s\n%s", argv[first], kUsage);
      return 2;
    }
  }
  if (first >= argc) {
    fputs(kUsage, stderr);
    return 2;
  }
  bool allListed = true;
  for (int i = first; i < argc; ++i) allListed = ListFile(argv[i], withValues) && allListed;
  return allListed ? 0 : 1;
}
