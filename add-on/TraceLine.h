// Trace lines made of fixed text, strings and numbers. They are printed as
// their pieces, the same bytes printf("...%s...%d...") gives, without
// parsing a format: a conversion prints some forty such lines.
#ifndef ADDON_TRACE_LINE_H
#define ADDON_TRACE_LINE_H

#include <charconv>
#include <cstdio>
#include <initializer_list>

inline void PrintPieces(std::initializer_list<const char*> pieces) {
  for (const char* piece : pieces) fputs(piece, stdout);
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
