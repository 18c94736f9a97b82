// SPDX-License-Identifier: MIT
// Header values: a header is the first line of the header block that
// begins with its name and colon, in any letter case, and its value is
// the rest of that line with its continuation lines (those that begin with
// a space or a tab) unfolded onto it. Nothing is decoded: quotes, comments
// and encoded words stay as they are written.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "add-on/MailConverter.h"
#include "add-on/MailFieldTable.h"
#include "add-on/MessageLines.h"

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Whether the line begins with the `length` bytes of `name`, letter case
// aside.
bool LineBeginsWith(const char* text, const MessageLine& line, const char* name, int32 length) {
  if (line.Length() < length) return false;
  for (int32 i = 0; i < length; ++i)
    if (FoldCase(text[line.start + i]) != FoldCase(name[i])) return false;
  return true;
}

bool IsContinuation(const char* text, const MessageLine& line) {
  return text[line.start] == ' ' || text[line.start] == '\t';
}

// The header's line: the first of the header block that begins with the
// name; false when none does.
bool FindHeaderLine(const BString& text, const char* name, int32 nameLength, MessageLine* line) {
  const char* bytes = text.String();
  for (int32 start = 0; HeaderLineAt(bytes, text.Length(), start, line); start = line->next)
    if (LineBeginsWith(bytes, *line, name, nameLength)) return true;
  return false;
}

// The rest of the header's line after the name and every continuation line
// after it, each line end left out; then the blanks at its start removed.
void UnfoldValue(const BString& text, const MessageLine& header, int32 nameLength, BString& value) {
  const char* bytes = text.String();
  std::string unfolded(bytes + header.start + nameLength,
                       static_cast<size_t>(header.Length() - nameLength));
  MessageLine line;
  for (int32 start = header.next;
       HeaderLineAt(bytes, text.Length(), start, &line) && IsContinuation(bytes, line);
       start = line.next)
    unfolded.append(bytes + line.start, static_cast<size_t>(line.Length()));
  const size_t first = std::min(unfolded.find_first_not_of(" \t"), unfolded.size());
  value.SetTo(unfolded.data() + first, static_cast<int32>(unfolded.size() - first));
}

}  // namespace

MailConverter::HeaderSearch MailConverter::ExtractAttribute(const char* name, const BString& text,
                                                            BString& value) {
  value = "";
  // The name is matched up to its colon: the space after it is optional.
  const char* colon = std::strchr(name, ':');
  const int32 nameLength =
      static_cast<int32>(colon != nullptr ? colon - name + 1 : std::strlen(name));
  MessageLine line;
  if (!FindHeaderLine(text, name, nameLength, &line)) return HeaderSearch::kNotFound;
  printf("Found %s at %d\n", name, line.start);
  UnfoldValue(text, line, nameLength, value);
  // A carriage return inside a line stays in the lines; it does not in a
  // value.
  value.RemoveSet("\r\n");
  // Written out rather than formatted: a value may be longer than what
  // printf can count.
  fputs("Value is [", stdout);
  fwrite(value.String(), 1, static_cast<size_t>(value.Length()), stdout);
  fputs("]\n", stdout);
  return HeaderSearch::kFound;
}

void MailConverter::ExtractHeaderFields(MailFields& fields) {
  for (const MailFieldRow* row : kHeaderSearches) {
    BString& value = fields.*(row->field.text);
    ExtractAttribute(row->header, fields.body, value);
    if (*row->removed != '\0') value.RemoveSet(row->removed);
  }
}
