// SPDX-License-Identifier: MIT
#include "list/MailText.h"

#include <fnmatch.h>

#include "index/MimeFunctions.h"

namespace {

bool IsCharsetByte(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7F && c != '?';
}

bool IsBase64Byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}

// The length of the well-formed encoded word "=?CHARSET?B|Q?TEXT?=" that
// begins at `at`, or 0 when there is none: its charset and text printable
// US-ASCII without '?' or space, B text whole groups of base64.
size_t EncodedWordLength(std::string_view text, size_t at) {
  if (text.compare(at, 2, "=?") != 0) return 0;
  size_t end = at + 2;
  while (end < text.size() && IsCharsetByte(text[end])) ++end;
  if (end == at + 2 || end + 3 > text.size() || text[end] != '?' || text[end + 2] != '?') return 0;
  const char encoding = text[end + 1];
  if (encoding != 'B' && encoding != 'b' && encoding != 'Q' && encoding != 'q') return 0;
  const size_t textStart = end + 3;
  size_t textEnd = textStart;
  while (textEnd < text.size() && IsCharsetByte(text[textEnd])) ++textEnd;
  if (textEnd == textStart || text.compare(textEnd, 2, "?=") != 0) return 0;
  if (encoding == 'B' || encoding == 'b') {
    if ((textEnd - textStart) % 4 != 0) return 0;
    for (size_t i = textStart; i < textEnd; ++i)
      if (!IsBase64Byte(text[i])) return 0;
  }
  return textEnd + 2 - at;
}

bool IsFoldingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of the run of encoded words that begins at `at` (the end of its
// first word, `firstLength` long): words parted only by white space, which
// decode as one text.
size_t RunEnd(std::string_view text, size_t at, size_t firstLength) {
  size_t end = at + firstLength;
  for (;;) {
    size_t next = end;
    while (next < text.size() && IsFoldingSpace(text[next])) ++next;
    const size_t length = next > end ? EncodedWordLength(text, next) : 0;
    if (length == 0) return end;
    end = next + length;
  }
}

// GMime's decoding of a run of well-formed encoded words: their charsets
// converted to UTF-8, a character split between two words joined again.
std::string DecodeRun(std::string_view run) {
  const std::string words(run);
  const MimeFunctions* mime = Mime();
  const std::string decoded = mime == nullptr ? std::string() : mime->decodeEncodedWords(words);
  return decoded.empty() ? words : decoded;
}

bool GlobMatches(const std::string& glob, const std::string& text) {
  return ::fnmatch(glob.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace

std::string DecodedMailText(std::string_view stored) {
  size_t at = stored.find("=?");
  if (at == std::string_view::npos) return std::string(stored);
  std::string text(stored.substr(0, at));
  while (at < stored.size()) {
    const size_t length = EncodedWordLength(stored, at);
    if (length == 0) {
      const size_t next = stored.find("=?", at + 1);
      const size_t end = next == std::string_view::npos ? stored.size() : next;
      text.append(stored.substr(at, end - at));
      at = end;
      continue;
    }
    const size_t end = RunEnd(stored, at, length);
    text += DecodeRun(stored.substr(at, end - at));
    at = end;
  }
  return text;
}

bool MailTextMatches(const std::string& glob, std::string_view stored) {
  // fnmatch takes C strings: the value is matched up to a NUL in it.
  const std::string text(stored.substr(0, stored.find('\0')));
  if (GlobMatches(glob, text)) return true;
  const std::string decoded = DecodedMailText(text);
  return decoded != text && GlobMatches(glob, decoded);
}
