// SPDX-License-Identifier: MIT
#include "index/HtmlText.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>

namespace {

// `at` must not exceed the size of `text`, or the unsigned subtraction wraps; the length test
// comes first because a view need not end in a null.
bool StartsWithIgnoringCase(std::string_view text, size_t at, std::string_view word) {
  return text.size() - at >= word.size() &&
         ::strncasecmp(text.data() + at, word.data(), word.size()) == 0;
}

void AppendUtf8(unsigned long code, std::string* out) {
  // Zero, surrogates and values past the Unicode range become U+FFFD, so the bytes appended are
  // valid UTF-8.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    // For example, 0x20AC becomes E2 82 AC.
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The reference at `at` ("&...;"), appended; returns where the text goes
// on, or `at` itself when it is none known.
size_t Reference(std::string_view html, size_t at, std::string* out) {
  static const struct {
    const char* name;
    const char* text;
  } kNamed[] = {{"&amp;", "&"},   {"&lt;", "<"},   {"&gt;", ">"},
                {"&quot;", "\""}, {"&nbsp;", " "}, {"&apos;", "'"}};
  for (const auto& named : kNamed) {
    if (StartsWithIgnoringCase(html, at, named.name)) {
      out->append(named.text);
      return at + std::string_view(named.name).size();
    }
  }
  if (!StartsWithIgnoringCase(html, at, "&#")) return at;
  const bool hex = at + 2 < html.size() && (html[at + 2] == 'x' || html[at + 2] == 'X');
  const size_t digits = at + (hex ? 3 : 2);
  size_t end = digits;
  // Eight digits at most keep the value within an unsigned long; a ninth stands where the ';' must
  // be, so the reference is refused and stays as text.
  while (end < html.size() && end - digits < 8 &&
         (hex ? std::isxdigit(static_cast<unsigned char>(html[end]))
              : std::isdigit(static_cast<unsigned char>(html[end]))))
    ++end;
  if (end == digits || end >= html.size() || html[end] != ';') return at;
  const std::string number(html.substr(digits, end - digits));
  AppendUtf8(std::strtoul(number.c_str(), nullptr, hex ? 16 : 10), out);
  return end + 1;
}

// Where the element's contents that no reader sees end, past its end tag.
size_t SkipHidden(std::string_view html, size_t at, std::string_view endTag) {
  for (size_t next = html.find("</", at); next != std::string_view::npos;
       next = html.find("</", next + 2)) {
    if (StartsWithIgnoringCase(html, next, endTag)) {
      const size_t close = html.find('>', next);
      return close == std::string_view::npos ? html.size() : close + 1;
    }
  }
  return html.size();
}

}  // namespace

std::string TextOfHtml(std::string_view html) {
  std::string text;
  // Each step appends no more bytes than it consumes, so this one reservation is enough.
  text.reserve(html.size());
  size_t at = 0;
  while (at < html.size()) {
    const char c = html[at];
    if (c == '&') {
      // What a reference yields is not read again: "&amp;lt;" gives "&lt;", not "<". An unknown
      // one returns `at`, and its '&' is kept below as an ordinary character.
      const size_t next = Reference(html, at, &text);
      if (next != at) {
        at = next;
        continue;
      }
    }
    if (c != '<') {
      text.push_back(c);
      ++at;
      continue;
    }
    if (html.compare(at, 4, "<!--") == 0) {
      const size_t end = html.find("-->", at + 4);
      at = end == std::string_view::npos ? html.size() : end + 3;
    } else if (StartsWithIgnoringCase(html, at, "<script")) {
      at = SkipHidden(html, at, "</script");
    } else if (StartsWithIgnoringCase(html, at, "<style")) {
      at = SkipHidden(html, at, "</style");
    } else {
      // A '<' that no '>' follows takes the rest of the input with it.
      const size_t end = html.find('>', at);
      at = end == std::string_view::npos ? html.size() : end + 1;
    }
    // Keeps the words on both sides apart: "one<br>two" gives "one two". A skipped comment or
    // script leaves one space as well.
    text.push_back(' ');
  }
  return text;
}
