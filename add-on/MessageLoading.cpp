// Loading: the file read whole, cleaned when it does not look like mail,
// and given CR LF line ends when it has carriage returns only.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "Entry.h"
#include "File.h"
#include "MailConverter.h"
#include "RunWatcher.h"

namespace {

// Text lengths and offsets are 32-bit.
constexpr off_t kLargestText = INT32_MAX;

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

}  // namespace

bool MailConverter::LoadMessageText(const BEntry& entry, BFile& file, MailFields& fields) {
  file.SetTo(&entry, B_READ_ONLY);
  off_t size = 0;
  if (file.GetSize(&size) != B_OK) {
    printf("Getting size goofed\n");
    return false;
  }
  if (size > kLargestText) {
    PrintTooLarge(size);
    TellRefused(B_FILE_TOO_LARGE);
    return false;
  }
  // The text is read straight into the body's storage, which serves as
  // the read buffer: the text is then never held twice.
  char* buffer = nullptr;
  try {
    buffer = fields.body.LockBuffer(static_cast<int32>(size));
  } catch (const std::bad_alloc&) {
    printf("Not enough memory to read the file (%lld bytes)\n", static_cast<long long>(size));
    TellRefused(B_NO_MEMORY);
    return false;
  }
  const ssize_t got = file.Read(buffer, static_cast<size_t>(size));
  if (got < 0) {
    fields.body.UnlockBuffer(0);
    printf("Could not read file\n");
    TellRefused(static_cast<status_t>(got));
    return false;
  }
  // A file that shrank since its size was taken is as long as what was
  // read; nothing past that is ever looked at.
  const int32 length = static_cast<int32>(got);
  buffer[length] = '\0';

  if (std::strstr(buffer, "From: ") != nullptr) {
    fields.body.UnlockBuffer();
  } else {
    printf("There is a heap o' crap at the start of the file\n");
    fields.body.UnlockBuffer(FilterToText(buffer, length));
  }

  if (fields.body.FindFirst("\n") < 0) {
    const char* text = fields.body.String();
    const int64_t carriageReturns = std::count(text, text + fields.body.Length(), '\r');
    if (fields.body.Length() + carriageReturns > kLargestText) {
      PrintTooLarge(fields.body.Length() + carriageReturns);
      TellRefused(B_FILE_TOO_LARGE);
      return false;
    }
    fields.body.ReplaceAll("\r", "\r\n");
  }

  // Written out rather than formatted: the text may be longer than what
  // printf can count.
  fputc('[', stdout);
  fwrite(fields.body.String(), 1, static_cast<size_t>(fields.body.Length()), stdout);
  fputs("]\n", stdout);
  return true;
}
