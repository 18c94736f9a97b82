// SPDX-License-Identifier: MIT
#include "common/DisplayText.h"

#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/Utf8Sequence.h"

namespace {

DecodedChar Invalid(size_t length) { return {kReplacementCharacter, length, false}; }

// U+FFFD in UTF-8.
const char kReplacementUtf8[] = "\xEF\xBF\xBD";

// How one character is shown: an escape, or the character itself.
struct Shown {
  char escape[12];  // empty when the character shows as itself
  size_t columns;
};

Shown Escape(const char* format, unsigned value) {
  Shown shown;
  std::snprintf(shown.escape, sizeof(shown.escape), format, value);
  shown.columns = std::strlen(shown.escape);
  return shown;
}

// The character tables of a UTF-8 locale, made once; null when the
// system has none, and the program's own are used.
locale_t Utf8Tables() {
  static const locale_t tables = [] {
    locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return made != static_cast<locale_t>(0)
               ? made
               : ::newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
  }();
  return tables;
}

// The columns the character takes as Unicode counts them, -1 for one
// without a width, in this thread's own locale for the moment of asking.
int UnicodeWidth(char32_t cp) {
  const locale_t tables = Utf8Tables();
  if (tables == static_cast<locale_t>(0)) return ::wcwidth(static_cast<wchar_t>(cp));
  const locale_t before = ::uselocale(tables);
  const int width = ::wcwidth(static_cast<wchar_t>(cp));
  ::uselocale(before);
  return width;
}

Shown ShownFormOf(const DecodedChar& c) {
  const char32_t cp = c.codePoint;
  if (!c.valid) return {"", 1};
  if (cp == '\\') return {"\\\\", 2};
  if (cp == '\t') return {"\\t", 2};
  if (cp == '\n') return {"\\n", 2};
  if (cp == '\r') return {"\\r", 2};
  if (cp < 0x20 || cp == 0x7F) return Escape("\\x%02X", cp);
  if (cp < 0x7F) return {"", 1};
  if (cp < 0xA0) return Escape("\\u%04X", cp);
  const int width = UnicodeWidth(cp);
  if (width < 0) return Escape(cp < 0x10000 ? "\\u%04X" : "\\U%08X", cp);
  return {"", static_cast<size_t>(width)};
}

}  // namespace

DecodedChar DecodeUtf8(std::string_view text, size_t at) {
  const Utf8Sequence sequence =
      ReadUtf8Sequence(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at);
  if (!sequence.valid) return Invalid(sequence.length);
  return {sequence.codePoint, sequence.length, true};
}

void UseUtf8CharacterTables() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
}

size_t AppendShown(std::string_view text, size_t maxColumns, std::string* out) {
  size_t used = 0;
  for (size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    // Most text is printable ASCII, which shows as itself in one column.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      if (used + 1 > maxColumns) break;
      out->push_back(static_cast<char>(byte));
      ++used;
      ++at;
      continue;
    }
    const DecodedChar c = DecodeUtf8(text, at);
    const Shown shown = ShownFormOf(c);
    if (used + shown.columns > maxColumns) break;
    if (shown.escape[0] != '\0')
      out->append(shown.escape);
    else if (c.valid)
      out->append(text.data() + at, c.length);
    else
      out->append(kReplacementUtf8);
    used += shown.columns;
    at += c.length;
  }
  return used;
}

size_t ShownWidth(std::string_view text) {
  std::string ignored;
  return AppendShown(text, kNoColumnLimit, &ignored);
}

std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  AppendShown(text, kNoColumnLimit, &shown);
  return shown;
}
