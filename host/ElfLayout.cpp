// SPDX-License-Identifier: MIT
#include "host/ElfLayout.h"

#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "host/report/NumberText.h"

namespace {

using Segments = std::vector<ElfProgramHeader>;

// The highest address the loaded image may reach: the user part of this
// machine's address space (47 bits on x86-64; the smallest of the 64-bit
// machines above), or all of it for a 32-bit one.
constexpr uint64_t kAddressSpaceEnd = sizeof(void*) == 8 ? uint64_t{1} << 47 : uint64_t{1} << 32;

bool IsPowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

std::string Hex(uint64_t value) {
  char text[24];
  snprintf(text, sizeof(text), "%#llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Bytes(uint64_t count) { return GroupedNumber(static_cast<int64_t>(count)); }

// Done when `segment` lies within the file and its alignment is one the
// loader can map by: 0 or 1 (none), or a power of two that a loaded
// segment's address and its offset in the file agree on.
Done SegmentFitProblem(const ElfProgramHeader& segment, uint64_t fileSize) {
  if (segment.p_align > 1 && !IsPowerOfTwo(segment.p_align))
    return Done::Not("has a segment aligned to " + Hex(segment.p_align) +
                     ", which is no power of two");
  if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) return Done();
  if (!TableFits(segment.p_offset, 1, segment.p_filesz, fileSize))
    return Done::Not("is cut short: it has " + Bytes(fileSize) +
                     " bytes, its segments reach to byte " +
                     Bytes(segment.p_offset + segment.p_filesz));
  if (segment.p_type == PT_LOAD && segment.p_align > 1 &&
      segment.p_vaddr % segment.p_align != segment.p_offset % segment.p_align)
    return Done::Not("has a segment at " + Hex(segment.p_vaddr) +
                     " whose place in the file is not aligned as its address");
  return Done();
}

// Where the loaded segments before the one in hand end: in memory, and
// in the file.
struct LoadedEnds {
  uint64_t memory = 0;
  uint64_t file = 0;
};

// Done when the loaded segment `segment`, coming after those that end at
// `*ends` (0 for the first), has a place of its own: after the one before,
// in memory and in the file, no smaller in memory than in the file, within
// the address space, and, if it holds code, taken whole from the file.
// Moves `*ends` to where it ends. The loader maps each segment over the
// span it reserved for the image: one out of order, overlapping or larger
// than it can be would be mapped over another (or crash the loader)
// rather than refused, and code made of zeroes would crash the host.
Done LoadedPlaceProblem(const ElfProgramHeader& segment, LoadedEnds* ends) {
  const std::string at = Hex(segment.p_vaddr);
  if (segment.p_memsz < segment.p_filesz)
    return Done::Not("has a segment at " + at + " smaller in memory (" + Bytes(segment.p_memsz) +
                     " bytes) than in the file (" + Bytes(segment.p_filesz) + " bytes)");
  if (segment.p_vaddr < ends->memory || (segment.p_filesz > 0 && segment.p_offset < ends->file))
    return Done::Not("has a segment at " + at + " out of order or overlapping the one before it");
  if (segment.p_vaddr >= kAddressSpaceEnd || segment.p_memsz > kAddressSpaceEnd - segment.p_vaddr)
    return Done::Not("has a segment at " + at + " that reaches beyond the address space (" +
                     Hex(segment.p_memsz) + " bytes in memory)");
  if ((segment.p_flags & PF_X) != 0 && segment.p_memsz != segment.p_filesz)
    return Done::Not("has a segment of code at " + at + " that the file does not hold whole");
  ends->memory = segment.p_vaddr + segment.p_memsz;
  if (segment.p_filesz > 0) ends->file = segment.p_offset + segment.p_filesz;
  return Done();
}

// The loaded segment whose memory holds [address, address + size), or
// null. `loads` are in the order of their addresses, without overlapping.
const ElfProgramHeader* LoadHolding(const Segments& loads, uint64_t address, uint64_t size) {
  auto after =
      std::upper_bound(loads.begin(), loads.end(), address,
                       [](uint64_t at, const ElfProgramHeader& load) { return at < load.p_vaddr; });
  if (after == loads.begin()) return nullptr;
  const ElfProgramHeader& load = *(after - 1);
  if (size > load.p_memsz || address - load.p_vaddr > load.p_memsz - size) return nullptr;
  return &load;
}

// Whether [address, address + size) of `load` comes from the file at
// `offset`, as a part the loader maps from there.
bool FromFileAt(const ElfProgramHeader& load, uint64_t address, uint64_t size, uint64_t offset) {
  const uint64_t into = address - load.p_vaddr;
  return offset >= load.p_offset && offset - load.p_offset == into && size <= load.p_filesz &&
         into <= load.p_filesz - size;
}

// Done when the dynamic section, which the loader reads as soon as the
// segments are mapped, is one, within what a loaded segment takes from the
// file, at its place there (elsewhere the loader would read zeroes, or
// whatever lies there, as its tables); and when the part the loader makes
// read-only once relocated lies within the loaded segments (beyond, it
// would take other mappings with it).
Done PlacedPartsProblem(const Segments& segments, const Segments& loads) {
  int dynamics = 0;
  for (const ElfProgramHeader& part : segments) {
    if (part.p_type == PT_DYNAMIC) {
      const ElfProgramHeader* load = LoadHolding(loads, part.p_vaddr, part.p_filesz);
      if (++dynamics > 1 || load == nullptr ||
          !FromFileAt(*load, part.p_vaddr, part.p_filesz, part.p_offset))
        return Done::Not("has its dynamic section outside what its segments load");
    }
    if (part.p_type == PT_GNU_RELRO && LoadHolding(loads, part.p_vaddr, part.p_memsz) == nullptr)
      return Done::Not("has its read-only part after relocation outside what its segments load");
  }
  return Done();
}

// The rights a loaded section needs of its segment.
Elf64_Word RightsNeeded(const ElfSectionHeader& section) {
  Elf64_Word rights = 0;
  if ((section.sh_flags & SHF_WRITE) != 0) rights |= PF_W;
  // Code needs to be run, not read: a segment of code may not be readable.
  rights |= (section.sh_flags & SHF_EXECINSTR) != 0 ? PF_X : PF_R;
  return rights;
}

// Done when the loaded section `section` lies where SectionLayoutProblem
// says.
Done SectionPlaceProblem(const ElfSectionHeader& section, const Segments& loads) {
  const std::string at = Hex(section.sh_addr);
  const ElfProgramHeader* load = LoadHolding(loads, section.sh_addr, section.sh_size);
  if (load == nullptr || (section.sh_type != SHT_NOBITS &&
                          !FromFileAt(*load, section.sh_addr, section.sh_size, section.sh_offset)))
    return Done::Not("has a section at " + at + " outside what its segments load");
  if ((load->p_flags & RightsNeeded(section)) != RightsNeeded(section))
    return Done::Not("has a section at " + at +
                     " in a segment that may not be read, written or run as it needs");
  return Done();
}

}  // namespace

bool TableFits(uint64_t offset, uint64_t count, uint64_t entrySize, uint64_t fileSize) {
  if (offset > fileSize) return false;
  return count == 0 || entrySize <= (fileSize - offset) / count;
}

Done SegmentLayoutProblem(const Segments& segments, uint64_t fileSize) {
  Segments loads;
  LoadedEnds ends;
  for (const ElfProgramHeader& segment : segments) {
    if (Done fits = SegmentFitProblem(segment, fileSize); !fits.Ok()) return fits;
    if (segment.p_type != PT_LOAD) continue;
    if (Done place = LoadedPlaceProblem(segment, &ends); !place.Ok()) return place;
    loads.push_back(segment);
  }
  return PlacedPartsProblem(segments, loads);
}

Done SectionLayoutProblem(const std::vector<ElfSectionHeader>& sections, const Segments& segments) {
  Segments loads;
  std::copy_if(segments.begin(), segments.end(), std::back_inserter(loads),
               [](const ElfProgramHeader& segment) { return segment.p_type == PT_LOAD; });
  for (const ElfSectionHeader& section : sections) {
    // A thread's own .tbss takes no room in the segments: each thread
    // gets a copy elsewhere.
    const bool threadsOwn = (section.sh_flags & SHF_TLS) != 0 && section.sh_type == SHT_NOBITS;
    if ((section.sh_flags & SHF_ALLOC) == 0 || section.sh_size == 0 || threadsOwn) continue;
    if (Done place = SectionPlaceProblem(section, loads); !place.Ok()) return place;
  }
  return Done();
}
