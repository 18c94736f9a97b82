// SPDX-License-Identifier: MIT
// Header values: each header is found by a plain search for its name
// anywhere in the text, and its value runs to the next carriage return.
// So "To: " also matches inside "Reply-To: ", and only the first line of a
// folded header is taken: the inbox's readers, and the messages already in
// it, take the values exactly so, and a value read otherwise would not match
// them.
#include <cstdio>
#include <cstring>

#include "add-on/MailConverter.h"
#include "add-on/MailFieldTable.h"

MailConverter::HeaderSearch MailConverter::ExtractAttribute(const char* name, const BString& text,
                                                            BString& value) {
  const int32 at = text.IFindFirst(name);
  value = "";
  if (at < 0) return HeaderSearch::kNotFound;
  printf("Found %s at %d\n", name, at);
  const int32 end = text.FindFirst("\r", at);
  if (end > at) {
    const int32 start = at + static_cast<int32>(std::strlen(name));
    text.CopyInto(value, start, end - start);
  }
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
