// Trace lines made of fixed text and strings only. They are printed as
// their pieces, the same bytes printf("...%s...") gives, without parsing a
// format: a conversion prints some thirty such lines.
#ifndef ADDON_TRACE_LINE_H
#define ADDON_TRACE_LINE_H

#include <cstdio>
#include <initializer_list>

inline void PrintPieces(std::initializer_list<const char*> pieces) {
  for (const char* piece : pieces) fputs(piece, stdout);
}

#endif  // ADDON_TRACE_LINE_H
