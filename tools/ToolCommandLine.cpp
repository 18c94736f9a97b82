#include "ToolCommandLine.h"

#include <cstdio>

void PrintToolVersion(const char* program) {
  printf("%s (inbox-import) %s\n", program, INBOX_IMPORT_VERSION);
}

int ToolUsageError(const char* program, const char* message) {
  if (message != nullptr) fprintf(stderr, "%s: %s\n", program, message);
  fprintf(stderr, "Try '%s --help' for more information.\n", program);
  return kToolUsageError;
}
