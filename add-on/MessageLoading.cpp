// SPDX-License-Identifier: MIT
// Loading: the file read whole, cleaned when it does not look like mail,
// and given CR LF line ends when it has carriage returns only.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "add-on/MailConverter.h"
#include "common/TextLimits.h"
#include "platform/Entry.h"
#include "platform/File.h"
#include "platform/RunWatcher.h"

namespace {

bool IsTextByte(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || (c >= 0x20 && c <= 0x7E); }

// Keeps, in place, the text bytes of the first `length` bytes with their
// eighth bit cleared. Returns how many were kept.
int32 FilterToText(char* bytes, int32 length) {
  int32 kept = 0;
  for (int32 i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]) & 0x7F;
    if (IsTextByte(c)) bytes[kept++] = static_cast<char>(c);
  }
  return kept;
}

void PrintTooLarge(int64_t size) {
  printf("File too large to convert (%lld bytes)\n", static_cast<long long>(size));
}

// The run's driver hears why the source was given up, which the trace
// tells only in the middle of the message texts.
void TellRefused(status_t why) {
  if (RunWatcher* watcher = CurrentRunWatcher()) watcher->SourceRefused(why);
}

// Reads the file whole straight into the body's storage, which serves as
// the read buffer, so that the text is never held twice. Returns the
// buffer, still locked, NUL-terminated after the `*length` bytes read; or
// null, the reason traced and told, when the conversion ends here.
char* ReadWhole(const BEntry& entry, BFile& file, BString& body, int32* length) {
  file.SetTo(&entry, B_READ_ONLY);
  off_t size = 0;
  if (file.GetSize(&size) != B_OK) {
    printf("Getting size goofed\n");
    return nullptr;
  }
  if (size > kLargestText) {
    PrintTooLarge(size);
    TellRefused(B_FILE_TOO_LARGE);
    return nullptr;
  }
  char* buffer = nullptr;
  try {
    buffer = body.LockBuffer(static_cast<int32>(size));
  } catch (const std::bad_alloc&) {
    printf("Not enough memory to read the file (%lld bytes)\n", static_cast<long long>(size));
    TellRefused(B_NO_MEMORY);
    return nullptr;
  }
  const ssize_t got = file.Read(buffer, static_cast<size_t>(size));
  if (got < 0) {
    body.UnlockBuffer(0);
    printf("Could not read file\n");
    TellRefused(static_cast<status_t>(got));
    return nullptr;
  }
  // A file that shrank since its size was taken is as long as what was
  // read; nothing past that is ever looked at.
  *length = static_cast<int32>(got);
  buffer[*length] = '\0';
  return buffer;
}

// Unlocks the body read into `buffer` as the message's text: up to the
// first NUL byte when it holds "From: " before it, otherwise cleaned of
// everything that is not text.
void Clean(BString& body, char* buffer, int32 length) {
  if (std::strstr(buffer, "From: ") != nullptr) {
    body.UnlockBuffer();
    return;
  }
  printf("There is a heap o' crap at the start of the file\n");
  body.UnlockBuffer(FilterToText(buffer, length));
}

// A text with carriage returns and no line feed at all gets CR LF line
// ends. False, traced and told, when that would make it too large.
bool FixCarriageReturnOnlyLineEnds(BString& body) {
  if (body.FindFirst("\n") >= 0) return true;
  const char* text = body.String();
  const int64_t carriageReturns = std::count(text, text + body.Length(), '\r');
  if (body.Length() + carriageReturns > kLargestText) {
    PrintTooLarge(body.Length() + carriageReturns);
    TellRefused(B_FILE_TOO_LARGE);
    return false;
  }
  body.ReplaceAll("\r", "\r\n");
  return true;
}

// Written out rather than formatted: the text may be longer than what
// printf can count.
void Echo(const BString& body) {
  fputc('[', stdout);
  fwrite(body.String(), 1, static_cast<size_t>(body.Length()), stdout);
  fputs("]\n", stdout);
}

}  // namespace

bool MailConverter::LoadMessageText(const BEntry& entry, BFile& file, MailFields& fields) {
  int32 length = 0;
  char* buffer = ReadWhole(entry, file, fields.body, &length);
  if (buffer == nullptr) return false;
  Clean(fields.body, buffer, length);
  if (!FixCarriageReturnOnlyLineEnds(fields.body)) return false;
  Echo(fields.body);
  return true;
}
