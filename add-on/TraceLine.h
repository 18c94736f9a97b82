// Trace lines made of fixed text, strings and numbers. They are printed as
// their pieces, the same bytes printf("...%s...%d...") gives, without
// parsing a format: a conversion prints some forty such lines.
#ifndef ADDON_TRACE_LINE_H
#define ADDON_TRACE_LINE_H

#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Short lines are put together first and handed to the stream whole, so
// that a line costs one call on the stream rather than one per piece.
inline void PrintPieces(std::initializer_list<const char*> pieces) {
  char line[256];
  size_t length = 0;
  for (const char* piece : pieces) {
    const size_t size = std::strlen(piece);
    if (size > sizeof(line) - length) {
      fwrite(line, 1, length, stdout);
      length = 0;
      if (size > sizeof(line)) {
        fwrite(piece, 1, size, stdout);
        continue;
      }
    }
    std::memcpy(line + length, piece, size);
    length += size;
  }
  fwrite(line, 1, length, stdout);
}

// The decimal text of a number, as "%d" prints it.
class DecimalText {
 public:
  explicit DecimalText(long long value) {
    *std::to_chars(digits_, digits_ + sizeof(digits_) - 1, value).ptr = '\0';
  }
  const char* c_str() const { return digits_; }

 private:
  char digits_[24];
};

#endif  // ADDON_TRACE_LINE_H
