// make-corpus KIND FOLDER [COUNT | SIZE]: writes one of the benchmark's
// corpora into an existing folder, for looking at the messages or timing
// by hand.
//   messages FOLDER COUNT    realistic messages of 1 to 50 KiB
//   same-name FOLDER COUNT   messages from one sender at one date
//   large FOLDER SIZE        one message of SIZE bytes on each loading path
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Corpus.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: make-corpus messages|same-name FOLDER COUNT\n"
          "       make-corpus large FOLDER SIZE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string kind = argv[1];
  const std::string folder = argv[2];
  char* end = nullptr;
  const unsigned long long number = std::strtoull(argv[3], &end, 10);
  if (*argv[3] == '\0' || *end != '\0') return Usage();
  std::string error;
  if (kind == "messages" || kind == "same-name") {
    const auto paths = kind == "messages" ? corpus::WriteRealisticMessages(folder, number, &error)
                                          : corpus::WriteSameNameMessages(folder, number, &error);
    if (paths.size() != number) {
      fprintf(stderr, "make-corpus: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (kind != "large") return Usage();
  for (corpus::Loading loading :
       {corpus::Loading::kOrdinary, corpus::Loading::kFiltered, corpus::Loading::kCrOnly}) {
    const std::string path = corpus::WriteLargeMessage(folder, loading, number, &error);
    if (path.empty()) {
      fprintf(stderr, "make-corpus: %s\n", error.c_str());
      return 1;
    }
    printf("%s\t%s\n", corpus::LoadingName(loading), path.c_str());
  }
  return 0;
}
