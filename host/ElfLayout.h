// SPDX-License-Identifier: MIT
// Where an ELF shared object's headers say its parts go, checked against
// one another before the dynamic loader, which trusts them, maps it: a
// header that lies makes the loader map one segment over another, read its
// tables from zeroes, or run code that is not there, and crash instead of
// failing.
#ifndef HOST_ELF_LAYOUT_H
#define HOST_ELF_LAYOUT_H

#include <link.h>

#include <cstdint>
#include <vector>

#include "common/Done.h"

using ElfProgramHeader = ElfW(Phdr);
using ElfSectionHeader = ElfW(Shdr);

// Whether `count` entries of `entrySize` bytes from `offset` lie within a
// file of `fileSize` bytes, without overflowing.
bool TableFits(uint64_t offset, uint64_t count, uint64_t entrySize, uint64_t fileSize);

// Done when the segments of a file of `fileSize` bytes all lie within it,
// their alignments are powers of two (and a loaded one's address and place
// in the file agree on its alignment), and the loaded ones come in the
// order of their addresses and of their places in the file without
// overlapping, each at least as large in memory as in the file, within the
// address space, and taken whole from the file when it holds code; the
// dynamic section (one at most) lies within what a loaded segment takes
// from the file, at its place there, and the part made read-only after
// relocation within what they load. Otherwise why not, in words that
// follow "the add-on image PATH ".
Done SegmentLayoutProblem(const std::vector<ElfProgramHeader>& segments, uint64_t fileSize);

// Done when every section the image loads lies within a loaded segment
// (`segments`, whose layout is checked), taken from the file at its place
// there unless it holds no bytes (.bss), in a segment that lets it be read,
// written or run as the section says it is. Otherwise why not, as above.
// Sections are what the linker wrote and the loader never reads: a
// segment taken away, or one whose rights were, shows here.
Done SectionLayoutProblem(const std::vector<ElfSectionHeader>& sections,
                          const std::vector<ElfProgramHeader>& segments);

#endif  // HOST_ELF_LAYOUT_H
