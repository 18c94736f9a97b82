// SPDX-License-Identifier: MIT
// make-corpus KIND PATH NUMBER: writes one of the benchmark's corpora, for
// the benchmark's script, for looking at the messages or timing by hand.
//   messages FOLDER COUNT       realistic messages of 1 to 50 KiB
//   same-name FOLDER COUNT      messages from one sender at one date
//   large FOLDER SIZE           one message of SIZE bytes on each loading path
//   mbox FILE COUNT             the realistic messages as one mbox, LF line ends
//   mbox-messages FOLDER COUNT  the messages of that mbox as separate CR LF files
// A FOLDER must exist. Exit status 0, 1 when a file cannot be written, 2
// for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchmarks/Corpus.h"
#include "benchmarks/Mbox.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: make-corpus messages|same-name|mbox-messages FOLDER COUNT\n"
          "       make-corpus mbox FILE COUNT\n"
          "       make-corpus large FOLDER SIZE\n");
  return 2;
}

int Failed(const std::string& error) {
  fprintf(stderr, "make-corpus: %s\n", error.c_str());
  return 1;
}

int WriteLarge(const std::string& folder, size_t size) {
  std::string error;
  for (corpus::Loading loading :
       {corpus::Loading::kOrdinary, corpus::Loading::kFiltered, corpus::Loading::kCrOnly}) {
    const std::string path = corpus::WriteLargeMessage(folder, loading, size, &error);
    if (path.empty()) return Failed(error);
    printf("%s\t%s\n", corpus::LoadingName(loading), path.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string kind = argv[1];
  const std::string path = argv[2];
  char* end = nullptr;
  const unsigned long long number = std::strtoull(argv[3], &end, 10);
  if (*argv[3] == '\0' || *end != '\0') return Usage();
  std::string error;
  if (kind == "large") return WriteLarge(path, number);
  if (kind == "mbox") return corpus::WriteMbox(path, number, &error) ? 0 : Failed(error);
  std::vector<std::string> written;
  if (kind == "messages")
    written = corpus::WriteRealisticMessages(path, number, &error);
  else if (kind == "same-name")
    written = corpus::WriteSameNameMessages(path, number, &error);
  else if (kind == "mbox-messages")
    written = corpus::WriteMboxMessages(path, number, &error);
  else
    return Usage();
  return written.size() == number ? 0 : Failed(error);
}
