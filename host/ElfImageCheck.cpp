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

#include "host/ElfLayout.h"
#include "host/report/NumberText.h"
#include "platform/FileDescriptor.h"

namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfProgramHeader;
using SectionHeader = ElfSectionHeader;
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

// Reads `count` entries of the table at `offset`, which lies within the
// file, into `*table`: false when it cannot be read whole.
template <typename Entry>
bool ReadTable(int fd, uint64_t offset, size_t count, std::vector<Entry>* table) {
  table->resize(count);
  return ReadAt(fd, table->data(), count * sizeof(Entry), static_cast<off_t>(offset));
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
// symbol tables of `sections`.
Done EntryProblem(int fd, const std::vector<SectionHeader>& sections, uint64_t fileSize) {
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

// Done when the segments, and the sections where the image has them (an
// image without is left to the loader), say one layout; then the entry.
Done TablesProblem(int fd, const Header& header, uint64_t fileSize) {
  std::vector<ProgramHeader> segments;
  if (!ReadTable(fd, header.e_phoff, header.e_phnum, &segments))
    return Done::Not("cannot be read whole");
  if (Done layout = SegmentLayoutProblem(segments, fileSize); !layout.Ok()) return layout;
  if (header.e_shoff == 0 || header.e_shnum == 0 || header.e_shentsize != sizeof(SectionHeader))
    return Done();
  std::vector<SectionHeader> sections;
  if (!ReadTable(fd, header.e_shoff, header.e_shnum, &sections))
    return Done::Not("cannot be read whole");
  if (Done layout = SectionLayoutProblem(sections, segments); !layout.Ok()) return layout;
  return EntryProblem(fd, sections, fileSize);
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
  return TablesProblem(fd, header, size);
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
