// SPDX-License-Identifier: MIT
#include "tests/support/InboxListing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tests/support/AttributeReading.h"
#include "tests/support/Folders.h"
#include "tests/support/TestSupport.h"

namespace {

// Turns inbox files into plain text that can be compared line by line. InboxListing joins one
// FileListing for each folder entry, and FileListing puts the file's text first, through
// QuotedLines, then its attributes. Names, text and quoted values pass through Escaped, so a line
// feed or quote inside the data can't upset the layout.
std::string Escaped(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    switch (c) {
      case '\\':
        text += "\\\\";
        break;
      case '"':
        text += "\\\"";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\t':
        text += "\\t";
        break;
      default:
        // Bytes from 0x80 up fail this test whether char is signed (negative) or not (above 0x7E).
        if (c >= 0x20 && c <= 0x7E) {
          text += c;
        } else {
          // Holds the backslash, the x, two digits and the closing null. The cast keeps a negative
          // char from widening: byte 0xE9 gives \xE9, not \xFFFFFFE9.
          char code[5];
          std::snprintf(code, sizeof(code), "\\x%02X", static_cast<unsigned char>(c));
          text += code;
        }
    }
  }
  return text;
}

std::string AttributeValue(type_code type, const std::string& bytes) {
  // The size test keeps the copy within the value; an integer type of another size is quoted
  // instead.
  if ((type == B_INT32_TYPE || type == B_TIME_TYPE) && bytes.size() == sizeof(int32_t)) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data(), sizeof(value));
    return std::to_string(value);
  }
  return "\"" + Escaped(bytes) + "\"";
}

std::string FileListing(const std::string& inbox, const std::string& name) {
  const std::string path = inbox + "/" + name;
  const std::string text = ReadFile(path);
  std::string listing = "file \"" + Escaped(name) + "\"\n";
  listing += "  text " + std::to_string(text.size()) + " bytes\n" + QuotedLines(text, "    ");
  for (const std::string& attribute : LayerAttributeNames(path)) {
    type_code type = 0;
    std::string bytes;
    // A failed read gets a line of its own, so it shows in the comparison.
    if (ReadLayerAttribute(path, attribute.c_str(), &type, &bytes) != B_OK) {
      listing += "  attribute \"" + Escaped(attribute) + "\" unreadable\n";
      continue;
    }
    listing += "  attribute \"" + Escaped(attribute) + "\" " + TypeCodeBytes(type) + " " +
               AttributeValue(type, bytes) + "\n";
  }
  return listing;
}

}  // namespace

std::string QuotedLines(const std::string& bytes, const std::string& indent) {
  std::string lines;
  for (size_t start = 0; start < bytes.size();) {
    const size_t feed = bytes.find('\n', start);
    // One past the line feed, so that it stays with its line: "a\nb" gives the pieces "a\n" and
    // "b".
    const size_t end = feed == std::string::npos ? bytes.size() : feed + 1;
    lines += indent + "\"" + Escaped(bytes.substr(start, end - start)) + "\"\n";
    start = end;
  }
  return lines;
}

std::string InboxListing(const std::string& inbox) {
  std::string listing;
  for (const std::string& name : FolderEntries(inbox)) listing += FileListing(inbox, name);
  return listing;
}
