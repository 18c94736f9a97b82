// SPDX-License-Identifier: MIT
#include "host/desktop/Translation.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr char kDomain[] = "inbox-import";

// share/locale beside the folder of the running program (bin/), as every
// other part of the installation is found from there.
std::string LocaleFolder() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return "";
  std::string program(path.data(), static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos) return "";
  return program.substr(0, slash) + "/../share/locale";
}

}  // namespace

void StartTranslation() {
  // LC_MESSAGES alone: the character classes, the numbers and the times
  // the converter reads and writes stay those of the "C" locale.
  std::setlocale(LC_MESSAGES, "");
  const std::string folder = LocaleFolder();
  if (!folder.empty()) bindtextdomain(kDomain, folder.c_str());
  // The character set of LC_CTYPE, still "C", would spoil every letter
  // beyond ASCII; notifications are UTF-8.
  bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* Translated(const char* text) { return dgettext(kDomain, text); }

const char* TranslatedPlural(const char* one, const char* many, int64_t count) {
  return dngettext(kDomain, one, many, count < 0 ? 0 : static_cast<unsigned long>(count));
}

std::string Filled(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(&text[0], text.size(), format, again);
    text.resize(static_cast<size_t>(length));
  }
  va_end(again);
  return text;
}
