// SPDX-License-Identifier: MIT
// string-benchmark [Google Benchmark options]: the header search and the
// character count of BString, which a conversion calls on the whole text
// of every message, timed on realistic messages against the plain byte
// loops they replace. Each operation is registered twice under one name,
// "OPERATION/ours/SIZE" and "OPERATION/plain loop/SIZE", so that a reader
// of the JSON output can pair them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "benchmarks/Corpus.h"
#include "platform/String.h"

namespace {

// The plain ways: a comparison at every place, a test of every byte.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

int32 PlainIFind(const BString& text, const char* pattern) {
  const char* data = text.String();
  const size_t length = static_cast<size_t>(text.Length());
  const size_t patternLength = std::strlen(pattern);
  for (size_t at = 0; at + patternLength <= length; ++at) {
    size_t i = 0;
    while (i < patternLength && Fold(static_cast<unsigned char>(data[at + i])) ==
                                    Fold(static_cast<unsigned char>(pattern[i])))
      ++i;
    if (i == patternLength) return static_cast<int32>(at);
  }
  return -1;
}

int32 PlainFind(const BString& text, const char* pattern) {
  const char* data = text.String();
  const size_t length = static_cast<size_t>(text.Length());
  const size_t patternLength = std::strlen(pattern);
  for (size_t at = 0; at + patternLength <= length; ++at) {
    size_t i = 0;
    while (i < patternLength && data[at + i] == pattern[i]) ++i;
    if (i == patternLength) return static_cast<int32>(at);
  }
  return -1;
}

int32 PlainCountChars(const BString& text) {
  const char* data = text.String();
  int32 characters = 0;
  for (int32 at = 0; at < text.Length(); ++at)
    characters += (static_cast<unsigned char>(data[at]) & 0xC0) != 0x80;
  return characters;
}

// A header the converter looks for that this message lacks, so that the
// search passes over the whole text, as it does for every missing Cc,
// Reply-To or Priority; and the multipart mark of a message without one.
const char kMissingHeader[] = "Priority: ";
const char kMultipartMark[] = "Content-Type: multipart/mixed;";

// A realistic message of `size` bytes, plain text without an attachment
// and without the header above (its seed is chosen so).
BString MessageOfSize(size_t size) {
  const std::string text = corpus::RealisticMessage(3, size);
  return BString(text.c_str(), static_cast<int32>(text.size()));
}

using Operation = std::function<int32(const BString&)>;

struct Pair {
  const char* name;
  Operation ours;
  Operation plain;
};

void Run(benchmark::State& state, const Operation& ours, const Operation& plain,
         const Operation& operation) {
  const BString text = MessageOfSize(static_cast<size_t>(state.range(0)));
  const int32 expected = plain(text);
  if (ours(text) != expected) {
    state.SkipWithError("our answer differs from the plain loop's");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(operation(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.Length()));
}

void RegisterPairs() {
  const Pair pairs[] = {
      {"IFindFirst", [](const BString& t) { return t.IFindFirst(kMissingHeader); },
       [](const BString& t) { return PlainIFind(t, kMissingHeader); }},
      {"FindFirst", [](const BString& t) { return t.FindFirst(kMultipartMark); },
       [](const BString& t) { return PlainFind(t, kMultipartMark); }},
      {"CountChars", [](const BString& t) { return t.CountChars(); }, PlainCountChars},
  };
  for (const Pair& pair : pairs) {
    for (const bool plain : {false, true}) {
      const std::string name = std::string(pair.name) + (plain ? "/plain loop" : "/ours");
      benchmark::RegisterBenchmark(name.c_str(), Run, pair.ours, pair.plain,
                                   plain ? pair.plain : pair.ours)
          ->Arg(4 << 10)
          ->Arg(16 << 10)
          ->Arg(1 << 20);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterPairs();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
