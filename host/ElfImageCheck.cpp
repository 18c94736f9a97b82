// SPDX-License-Identifier: MIT
#include "host/ElfImageCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/report/NumberText.h"
#include "platform/FileDescriptor.h"

namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);
using SectionHeader = ElfW(Shdr);
using Symbol = ElfW(Sym);

// The entry the host calls.
constexpr char kEntryName[] = "process_refs";

// The class and architecture this program itself was built for.
constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kOwnByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kOwnByteOrder = ELFDATA2MSB;
#endif
#if defined(__x86_64__)
constexpr int kOwnMachine = EM_X86_64;
#elif defined(__i386__)
constexpr int kOwnMachine = EM_386;
#elif defined(__aarch64__)
constexpr int kOwnMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr int kOwnMachine = EM_ARM;
#elif defined(__riscv)
constexpr int kOwnMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr int kOwnMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr int kOwnMachine = EM_S390;
#else
#error "the ELF machine of this architecture is not known here"
#endif

const char* MachineName(int machine) {
  switch (machine) {
    case EM_X86_64:
      return "x86-64";
    case EM_386:
      return "i386";
    case EM_AARCH64:
      return "AArch64";
    case EM_ARM:
      return "ARM";
    case EM_RISCV:
      return "RISC-V";
    case EM_PPC64:
      return "PowerPC 64";
    case EM_S390:
      return "S/390";
    default:
      return nullptr;
  }
}

std::string Machine(int machine) {
  const char* name = MachineName(machine);
  return name != nullptr ? name : "ELF machine " + std::to_string(machine);
}

std::string ClassName(unsigned char elfClass) {
  if (elfClass == ELFCLASS32) return "32-bit";
  if (elfClass == ELFCLASS64) return "64-bit";
  return "unknown-class (" + std::to_string(elfClass) + ")";
}

// Whether `count` entries of `entrySize` bytes from `offset` lie within a
// file of `fileSize` bytes, without overflowing.
bool TableFits(uint64_t offset, uint64_t count, uint64_t entrySize, uint64_t fileSize) {
  if (offset > fileSize) return false;
  return count == 0 || entrySize <= (fileSize - offset) / count;
}

bool ReadAt(int fd, void* buffer, size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}

// Done when the header is one of a shared object this machine can load.
Done HeaderProblem(const Header& header) {
  if (header.e_ident[EI_CLASS] != kOwnClass)
    return Done::Not("is a " + ClassName(header.e_ident[EI_CLASS]) + " image; this machine runs " +
                     ClassName(kOwnClass) + " ones");
  if (header.e_ident[EI_DATA] != kOwnByteOrder)
    return Done::Not("has the other byte order than this machine's");
  if (header.e_type != ET_DYN)
    return Done::Not("is not a shared object (ELF type " + std::to_string(header.e_type) + ")");
  if (header.e_machine != kOwnMachine)
    return Done::Not("is built for " + Machine(header.e_machine) + ", this machine is " +
                     Machine(kOwnMachine));
  if (header.e_ehsize != sizeof(Header) || header.e_phentsize != sizeof(ProgramHeader) ||
      header.e_phnum == 0)
    return Done::Not("has malformed ELF headers");
  return Done();
}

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

// Done when `segment` lies within the file and its alignment is one the
// loader can map by: 0 or 1 (none), or a power of two that its address and
// its offset in the file agree on.
Done SegmentFitProblem(const ProgramHeader& segment, uint64_t fileSize) {
  if (segment.p_align > 1 && !IsPowerOfTwo(segment.p_align))
    return Done::Not("has a segment aligned to " + Hex(segment.p_align) +
                     ", which is no power of two");
  if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) return Done();
  if (!TableFits(segment.p_offset, 1, segment.p_filesz, fileSize))
    return Done::Not("is cut short: it has " + GroupedNumber(static_cast<int64_t>(fileSize)) +
                     " bytes, its segments reach to byte " +
                     GroupedNumber(static_cast<int64_t>(segment.p_offset + segment.p_filesz)));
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
Done LoadedPlaceProblem(const ProgramHeader& segment, LoadedEnds* ends) {
  const std::string at = Hex(segment.p_vaddr);
  if (segment.p_memsz < segment.p_filesz)
    return Done::Not("has a segment at " + at + " smaller in memory (" +
                     GroupedNumber(static_cast<int64_t>(segment.p_memsz)) +
                     " bytes) than in the file (" +
                     GroupedNumber(static_cast<int64_t>(segment.p_filesz)) + " bytes)");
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

// Whether the part of memory that `segment` names lies within a loaded
// segment.
bool WithinLoaded(const ProgramHeader& segment, const std::vector<ProgramHeader>& segments) {
  for (const ProgramHeader& load : segments)
    if (load.p_type == PT_LOAD && segment.p_vaddr >= load.p_vaddr &&
        segment.p_memsz <= load.p_memsz &&
        segment.p_vaddr - load.p_vaddr <= load.p_memsz - segment.p_memsz)
      return true;
  return false;
}

// Done when the dynamic section, which the loader reads as soon as the
// segments are mapped, lies within the part of a loaded segment that comes
// from the file, at the same place as in the file: elsewhere it would read
// zeroes, or whatever lies there, as its tables.
Done DynamicPlaceProblem(const std::vector<ProgramHeader>& segments) {
  for (const ProgramHeader& dynamic : segments) {
    if (dynamic.p_type != PT_DYNAMIC) continue;
    bool loaded = false;
    for (const ProgramHeader& load : segments)
      loaded |= load.p_type == PT_LOAD && dynamic.p_vaddr >= load.p_vaddr &&
                dynamic.p_offset >= load.p_offset &&
                dynamic.p_vaddr - load.p_vaddr == dynamic.p_offset - load.p_offset &&
                dynamic.p_filesz <= load.p_filesz &&
                dynamic.p_vaddr - load.p_vaddr <= load.p_filesz - dynamic.p_filesz;
    if (!loaded) return Done::Not("has its dynamic section outside what its segments load");
  }
  // The part the loader makes read-only once relocated: beyond the
  // segments, it would take writable data, or other mappings, with it.
  for (const ProgramHeader& relro : segments)
    if (relro.p_type == PT_GNU_RELRO && !WithinLoaded(relro, segments))
      return Done::Not("has its read-only part after relocation outside what its segments load");
  return Done();
}

// Done when every segment lies within the file and the loaded ones each
// have a place of their own, in the order of their addresses.
Done SegmentProblem(int fd, const Header& header, uint64_t fileSize) {
  std::vector<ProgramHeader> segments(header.e_phnum);
  if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ProgramHeader),
              static_cast<off_t>(header.e_phoff)))
    return Done::Not("cannot be read whole");
  LoadedEnds ends;
  for (const ProgramHeader& segment : segments) {
    if (Done fits = SegmentFitProblem(segment, fileSize); !fits.Ok()) return fits;
    if (segment.p_type != PT_LOAD) continue;
    if (Done place = LoadedPlaceProblem(segment, &ends); !place.Ok()) return place;
  }
  return DynamicPlaceProblem(segments);
}

// The type of the entry among the symbols of `table`, a dynamic symbol
// table within the file: done when it is a function or not there (the
// loader then says it is missing).
Done EntryTypeProblem(int fd, const SectionHeader& table, const SectionHeader& names) {
  std::vector<Symbol> symbols(table.sh_size / sizeof(Symbol));
  // One byte more than the names hold: a NUL ends the last of them.
  std::string text(names.sh_size + 1, '\0');
  if (!ReadAt(fd, symbols.data(), symbols.size() * sizeof(Symbol),
              static_cast<off_t>(table.sh_offset)) ||
      !ReadAt(fd, text.data(), names.sh_size, static_cast<off_t>(names.sh_offset)))
    return Done::Not("cannot be read whole");
  for (const Symbol& symbol : symbols) {
    if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= names.sh_size ||
        std::strcmp(text.c_str() + symbol.st_name, kEntryName) != 0)
      continue;
    // The low four bits of st_info, in every class.
    const unsigned type = symbol.st_info & 0xf;
    if (type == STT_FUNC || type == STT_GNU_IFUNC) return Done();
    return Done::Not(std::string("has a ") + kEntryName + " that is no function (ELF symbol type " +
                     std::to_string(type) + ")");
  }
  return Done();
}

// Done unless the image exports the entry as something other than a
// function: called, data would crash the host. Looked for in the dynamic
// symbol tables the section headers name; an image without them is left
// to the loader.
Done EntryProblem(int fd, const Header& header, uint64_t fileSize) {
  if (header.e_shoff == 0 || header.e_shnum == 0 || header.e_shentsize != sizeof(SectionHeader))
    return Done();
  std::vector<SectionHeader> sections(header.e_shnum);
  if (!ReadAt(fd, sections.data(), sections.size() * sizeof(SectionHeader),
              static_cast<off_t>(header.e_shoff)))
    return Done::Not("cannot be read whole");
  for (const SectionHeader& table : sections) {
    if (table.sh_type != SHT_DYNSYM || table.sh_entsize != sizeof(Symbol) ||
        table.sh_link >= sections.size())
      continue;
    const SectionHeader& names = sections[table.sh_link];
    if (!TableFits(table.sh_offset, 1, table.sh_size, fileSize) ||
        !TableFits(names.sh_offset, 1, names.sh_size, fileSize))
      return Done::Not("is cut short: its symbol table lies past its end");
    if (Done entry = EntryTypeProblem(fd, table, names); !entry.Ok()) return entry;
  }
  return Done();
}

Done ImageProblem(int fd, const struct stat& st) {
  if (!S_ISREG(st.st_mode))
    return Done::Not(S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file");
  if (st.st_size == 0) return Done::Not("is empty");
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  Header header = {};
  const size_t got = size < sizeof(header) ? static_cast<size_t>(size) : sizeof(header);
  if (!ReadAt(fd, &header, got, 0)) return Done::Not("cannot be read");
  if (got < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return Done::Not("is not an ELF file");
  // The identification bytes come first in the headers of every class.
  if (got >= EI_NIDENT && header.e_ident[EI_CLASS] != kOwnClass) return HeaderProblem(header);
  if (got < sizeof(header)) return Done::Not("is cut short: it ends within its ELF header");
  if (Done fits = HeaderProblem(header); !fits.Ok()) return fits;
  if (!TableFits(header.e_phoff, header.e_phnum, sizeof(ProgramHeader), size) ||
      (header.e_shoff != 0 && !TableFits(header.e_shoff, header.e_shnum, header.e_shentsize, size)))
    return Done::Not("is cut short: its header tables lie past its end");
  if (Done segments = SegmentProblem(fd, header, size); !segments.Ok()) return segments;
  return EntryProblem(fd, header, size);
}

}  // namespace

Done CheckAddonImageFile(const std::string& path) {
  // O_NONBLOCK: a pipe given as the image must not hold the run up.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st;
  if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0)
    return Done::Not("cannot load the add-on image " + path + ": " + std::strerror(errno));
  if (Done image = ImageProblem(fd.Get(), st); !image.Ok())
    return Done::Not("the add-on image " + path + " " + image.Why());
  return Done();
}
