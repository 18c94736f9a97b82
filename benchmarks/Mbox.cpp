// SPDX-License-Identifier: MIT
#include "benchmarks/Mbox.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "benchmarks/Corpus.h"

namespace corpus {
namespace {

// The scan may stop at the end of the text; compare accepts that position and finds no match.
bool StartsQuotable(const std::string& text, size_t at) {
  while (at < text.size() && text[at] == '>') ++at;
  return text.compare(at, 5, "From ") == 0;
}

// The envelope line: a sender and a date in the layout of asctime, as
// mail delivery writes them.
std::string FromLine(uint64_t seed) {
  char line[96];
  // The remainder keeps the minute between 00 and 59: seed 61 gives 09:01.
  snprintf(line, sizeof(line), "From bounce%llu@example.org Tue Jan 11 09:%02u:00 2000\n",
           static_cast<unsigned long long>(seed), static_cast<unsigned>(seed % 60));
  return line;
}

}  // namespace

std::string WholeLineMessage(size_t index, size_t size) {
  std::string text = RealisticMessage(index, size);
  // The result can be two bytes longer than `size`.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
  return text;
}

std::string MboxEntry(const std::string& crlfText, uint64_t seed) {
  std::string entry = FromLine(seed);
  // This is enough for the whole entry: each CR LF shrinks to one byte, which leaves room for a
  // '>' on every line, and the 1 is the closing empty line.
  entry.reserve(entry.size() + crlfText.size() + 1);
  for (size_t at = 0; at < crlfText.size();) {
    size_t end = crlfText.find("\r\n", at);
    if (end == std::string::npos) end = crlfText.size();
    // "From " becomes ">From " and ">From " becomes ">>From ", so a reader that strips one '>'
    // restores either.
    if (StartsQuotable(crlfText, at)) entry += '>';
    entry.append(crlfText, at, end - at);
    entry += '\n';
    // Without a final CR LF, `end` is the text's size, so this steps past it and ends the loop.
    at = end + 2;
  }
  entry += '\n';
  return entry;
}

bool WriteMbox(const std::string& path, size_t count, std::string* error) {
  FILE* mbox = fopen(path.c_str(), "we");
  bool ok = mbox != nullptr;
  const std::vector<size_t> sizes = RealisticSizes(count);
  for (size_t i = 0; ok && i < count; ++i) {
    const std::string entry = MboxEntry(WholeLineMessage(i, sizes[i]), i);
    ok = fwrite(entry.data(), 1, entry.size(), mbox) == entry.size();
  }
  // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
  if (mbox != nullptr && fclose(mbox) != 0) ok = false;
  if (!ok) *error = "cannot write " + path + ": " + std::strerror(errno);
  return ok;
}

std::vector<std::string> WriteMboxMessages(const std::string& folder, size_t count,
                                           std::string* error) {
  const std::vector<size_t> sizes = RealisticSizes(count);
  std::vector<std::string> paths;
  for (size_t i = 0; i < count; ++i) {
    char name[32];
    snprintf(name, sizeof(name), "/msg-%05zu.eml", i);
    const std::string path = folder + name;
    // Files written before a failure stay in the folder.
    if (!WriteWholeFile(path, WholeLineMessage(i, sizes[i]), error)) return {};
    paths.push_back(path);
  }
  return paths;
}

}  // namespace corpus
