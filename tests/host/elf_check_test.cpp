// SPDX-License-Identifier: MIT
// The check an add-on image passes before it is loaded, on copies of the
// real image spoilt in one way each.
#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/ElfImageCheck.h"
#include "tests/support/TestSupport.h"

namespace {

// Writes altered copies of the built add-on image into the test's own temporary folder and holds
// the answer of CheckAddonImageFile against the reason expected. The helpers find headers,
// segments and symbols by reading the image's own tables, so the cases name a field and not a
// fixed place in the file. Two tables of cases spoil one thing each, first in the file as a whole
// and then in its program headers. A further test changes header fields in bulk and loads each
// mutant that passes in a child process, where a crash can be seen without ending the test. The
// last one hands over paths that are no regular file.
class ElfCheckTest : public TempFolderTest {
 protected:
  // A copy of the add-on image, changed by `spoil`, as the file `name`.
  std::string SpoiltImage(const std::string& name, const std::function<void(std::string*)>& spoil) {
    // Read afresh for each call, so no change made by one case carries over into the next.
    std::string bytes = ReadFile(ADDON_IMAGE);
    spoil(&bytes);
    return WriteFile(name, bytes);
  }
};

// Writes exactly sizeof(Field) bytes, so the argument must have the width of the ELF field. That
// is why callers spell out types such as Elf64_Half{0}: a plain int would write four bytes and
// spill over the two-byte field into its neighbour. The offset and the value's whole width must
// lie within the string.
template <typename Field>
void Put(std::string* bytes, size_t offset, Field value) {
  std::memcpy(&(*bytes)[offset], &value, sizeof(value));
}

// Where the last loaded segment of the image ends in its file.
size_t LoadedEnd(const std::string& bytes) {
  // Every reader of headers here copies the struct out with memcpy, as the bytes of a string need
  // not be aligned for it. The image must still be whole enough to hold the tables read.
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  size_t end = 0;
  for (size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof(segment), sizeof(segment));
    // The largest end counts, whatever the order of the headers. It is an end in the file,
    // p_offset plus p_filesz, so memory that is only zero-filled is not part of it.
    if (segment.p_type == PT_LOAD) end = std::max(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

// The offsets of the image's program headers, of type `type` (any: 0).
std::vector<size_t> ProgramHeaders(const std::string& bytes, Elf64_Word type = 0) {
  // The offsets returned are those of the headers themselves, not of the segments they describe,
  // and they keep the table's order. As 0 is also the value of PT_NULL, headers of that type
  // cannot be asked for alone.
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  std::vector<size_t> offsets;
  for (size_t i = 0; i < header.e_phnum; ++i) {
    // With the table at 64 and headers of 56 bytes, the third header lies at 64 + 2 * 56 = 176.
    const size_t at = header.e_phoff + i * sizeof(Elf64_Phdr);
    Elf64_Phdr segment;
    std::memcpy(&segment, bytes.data() + at, sizeof(segment));
    if (type == 0 || segment.p_type == type) offsets.push_back(at);
  }
  return offsets;
}

// The `n`th loaded segment's header of the image, as it stands.
Elf64_Phdr LoadedSegment(const std::string& bytes, size_t n) {
  // Counts from 0 and over PT_LOAD headers only; at() throws when the image has fewer. The result
  // is a copy, so changing it leaves the image alone.
  Elf64_Phdr segment;
  std::memcpy(&segment, bytes.data() + ProgramHeaders(bytes, PT_LOAD).at(n), sizeof(segment));
  return segment;
}

// Sets a field of the `n`th loaded segment's header.
template <typename Field>
void PutInLoaded(std::string* bytes, size_t n, size_t fieldOffset, Field value) {
  // The headers are looked up anew on each call, so `n` refers to the bytes as they are now: once
  // a segment's type is changed from PT_LOAD, later ones move down by one.
  Put(bytes, ProgramHeaders(*bytes, PT_LOAD).at(n) + fieldOffset, value);
}

// Makes the image's dynamic symbol process_refs of the symbol type `type`.
void RetypeEntry(std::string* bytes, unsigned char type) {
  // Works through the section headers, so the image must still have them: it finds the dynamic
  // symbol table, then its names, then each entry called process_refs.
  Elf64_Ehdr header;
  std::memcpy(&header, bytes->data(), sizeof(header));
  for (size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr table;
    std::memcpy(&table, bytes->data() + header.e_shoff + i * sizeof(table), sizeof(table));
    if (table.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr names;
    // For a symbol table, sh_link is the index of the section that holds its names; st_name is an
    // offset into that section.
    std::memcpy(&names, bytes->data() + header.e_shoff + table.sh_link * sizeof(names),
                sizeof(names));
    for (size_t at = table.sh_offset; at < table.sh_offset + table.sh_size;
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes->data() + at, sizeof(symbol));
      if (std::strcmp(bytes->c_str() + names.sh_offset + symbol.st_name, "process_refs") != 0)
        continue;
      // st_info holds the binding in its upper four bits and the type in the lower four. Keeping
      // the binding changes the type alone: a global function, 0x12, becomes 0x11 as STT_OBJECT
      // and 0x10 as STT_NOTYPE.
      symbol.st_info = ELF64_ST_INFO(ELF64_ST_BIND(symbol.st_info), type);
      std::memcpy(&(*bytes)[at], &symbol, sizeof(symbol));
    }
  }
}

TEST_F(ElfCheckTest, OnlyAWholeSharedObjectOfThisMachinePasses) {
  const struct {
    const char* what;
    std::function<void(std::string*)> spoil;
    std::string problem;  // "" for an image that passes
  } cases[] = {
      {"the image as built", [](std::string*) {}, ""},
      {"empty", [](std::string* b) { b->clear(); }, "is empty"},
      {"text", [](std::string* b) { *b = "plain text, no ELF"; }, "is not an ELF file"},
      {"three bytes", [](std::string* b) { b->resize(3); }, "is not an ELF file"},
      {"cut within the ELF header", [](std::string* b) { b->resize(40); },
       "is cut short: it ends within its ELF header"},
      {"cut in half", [](std::string* b) { b->resize(b->size() / 2); },
       "is cut short: its header tables lie past its end"},
      {"cut short by a byte", [](std::string* b) { b->pop_back(); },
       "is cut short: its header tables lie past its end"},
      {"cut within a segment, without section headers",
       [](std::string* b) {
         // Without this the missing section header table would be the reason given, as in the
         // cases above, and the segment's own bounds would go untested.
         Put(b, offsetof(Elf64_Ehdr, e_shoff), Elf64_Off{0});
         // Drops just the last byte the segments take from the file, the smallest cut that leaves
         // one of them incomplete.
         b->resize(LoadedEnd(*b) - 1);
       },
       "is cut short: it has "},
      {"32-bit", [](std::string* b) { (*b)[EI_CLASS] = ELFCLASS32; },
       "is a 32-bit image; this machine runs 64-bit ones"},
      {"the other byte order", [](std::string* b) { (*b)[EI_DATA] = ELFDATA2MSB; },
       "has the other byte order than this machine's"},
      {"another architecture",
       [](std::string* b) { Put(b, offsetof(Elf64_Ehdr, e_machine), Elf64_Half{EM_AARCH64}); },
       "is built for AArch64, this machine is x86-64"},
      {"an executable, not a shared object",
       [](std::string* b) { Put(b, offsetof(Elf64_Ehdr, e_type), Elf64_Half{ET_EXEC}); },
       "is not a shared object (ELF type 2)"},
      {"no program headers",
       [](std::string* b) { Put(b, offsetof(Elf64_Ehdr, e_phnum), Elf64_Half{0}); },
       "has malformed ELF headers"},
      {"a program header table far past the end",
       [](std::string* b) { Put(b, offsetof(Elf64_Ehdr, e_phoff), ~Elf64_Off{0} - 8); },
       "is cut short: its header tables lie past its end"},
      {"process_refs a data symbol", [](std::string* b) { RetypeEntry(b, STT_OBJECT); },
       "has a process_refs that is no function (ELF symbol type 1)"},
      {"process_refs of no type", [](std::string* b) { RetypeEntry(b, STT_NOTYPE); },
       "has a process_refs that is no function (ELF symbol type 0)"},
  };
#ifndef __x86_64__
  GTEST_SKIP() << "the cases are written for an x86-64 image";
#endif
  for (const auto& c : cases) {
    const std::string image = SpoiltImage("image.so", c.spoil);
    const Done checked = CheckAddonImageFile(image);
    const std::string& error = checked.Why();
    EXPECT_EQ(checked.Ok(), c.problem.empty()) << c.what << ": " << error;
    if (!c.problem.empty()) {
      // rfind with position 0 matches only at the start, so this asks whether the error begins
      // with these words. The table can thus stop before numbers that vary with the build, as in
      // "is cut short: it has ".
      EXPECT_EQ(error.rfind("the add-on image " + image + " " + c.problem, 0), 0u)
          << c.what << ": " << error;
    }
  }
}

// Segment headers that lie about where the segments go: the loader would
// map one over another, or crash, rather than refuse them.
TEST_F(ElfCheckTest, SegmentsOutOfPlaceAreRefusedBeforeLoading) {
  const struct {
    const char* what;
    std::function<void(std::string*)> spoil;
    std::string problem;  // words the reason holds
  } cases[] = {
      {"the first segment a GiB long in memory, over the next ones",
       [](std::string* b) {
         // Only the size in memory grows. The file size stays below it, so the rule that memory
         // may not be smaller than the file is still kept and the overlap is what gets reported.
         PutInLoaded(b, 0, offsetof(Elf64_Phdr, p_memsz), Elf64_Xword{1} << 30);
       },
       "out of order or overlapping the one before it"},
      {"two segments in the other order",
       [](std::string* b) {
         // Both offsets are taken before anything is moved, and whole headers change places. Each
         // segment remains valid by itself; only the ascending order of addresses that ELF asks of
         // PT_LOAD headers is broken.
         const std::vector<size_t> loads = ProgramHeaders(*b, PT_LOAD);
         std::string first = b->substr(loads[1], sizeof(Elf64_Phdr));
         b->replace(loads[1], sizeof(Elf64_Phdr), b->substr(loads[2], sizeof(Elf64_Phdr)));
         b->replace(loads[2], sizeof(Elf64_Phdr), first);
       },
       "out of order or overlapping the one before it"},
      {"a segment at the address of the one before",
       [](std::string* b) {
         const Elf64_Phdr before = LoadedSegment(*b, 1);
         PutInLoaded(b, 2, offsetof(Elf64_Phdr, p_vaddr), before.p_vaddr);
       },
       "out of order or overlapping the one before it"},
      {"the last segment smaller in memory than in the file",
       [](std::string* b) {
         const size_t last = ProgramHeaders(*b, PT_LOAD).size() - 1;
         // Set from p_filesz and not from p_memsz: a segment with a zero-filled tail is larger in
         // memory, and taking one byte off that size could still leave it valid.
         PutInLoaded(b, last, offsetof(Elf64_Phdr, p_memsz), LoadedSegment(*b, last).p_filesz - 1);
       },
       "smaller in memory ("},
      {"a segment of no size in memory",
       [](std::string* b) { PutInLoaded(b, 1, offsetof(Elf64_Phdr, p_memsz), Elf64_Xword{0}); },
       "smaller in memory (0 bytes)"},
      {"the last segment as large as the address space",
       [](std::string* b) {
         const size_t last = ProgramHeaders(*b, PT_LOAD).size() - 1;
         // This is 0xfffffffffffff000, so adding the address wraps round 64 bits: a segment at
         // 0x3000 would seem to end at 0x2000. A check that only compared that sum with a limit
         // would let it pass.
         PutInLoaded(b, last, offsetof(Elf64_Phdr, p_memsz), ~Elf64_Xword{0} - 0xfff);
       },
       "that reaches beyond the address space"},
      {"the last segment just past the address space's end",
       [](std::string* b) {
         const size_t last = ProgramHeaders(*b, PT_LOAD).size() - 1;
         const Elf64_Phdr segment = LoadedSegment(*b, last);
         // The address plus this size is 2^47 + 1, one byte past the limit, with no wrap-around.
         // The last segment is used so that there is no later one for it to run into.
         PutInLoaded(b, last, offsetof(Elf64_Phdr, p_memsz),
                     (Elf64_Xword{1} << 47) - segment.p_vaddr + 1);
       },
       "that reaches beyond the address space"},
      {"a segment aligned to 3 bytes",
       [](std::string* b) { PutInLoaded(b, 1, offsetof(Elf64_Phdr, p_align), Elf64_Xword{3}); },
       "has a segment aligned to 0x3, which is no power of two"},
      {"a segment aligned to a page and a byte",
       [](std::string* b) {
         // Larger than a page but still no power of two, so comparing the alignment with the page
         // size alone would not catch it.
         PutInLoaded(b, 0, offsetof(Elf64_Phdr, p_align), Elf64_Xword{0x1001});
       },
       "aligned to 0x1001, which is no power of two"},
      {"a note aligned to 6 bytes",
       [](std::string* b) {
         // A note is not a PT_LOAD segment, so this case holds the alignment rule to the other
         // program headers as well.
         Put(b, ProgramHeaders(*b, PT_NOTE).at(0) + offsetof(Elf64_Phdr, p_align), Elf64_Xword{6});
       },
       "aligned to 0x6, which is no power of two"},
      {"a segment whose place in the file is off its alignment",
       [](std::string* b) {
         // The offset and the address must leave the same remainder when divided by the alignment.
         // Moving only the offset by 8 breaks that for a page-aligned segment.
         PutInLoaded(b, 1, offsetof(Elf64_Phdr, p_offset), LoadedSegment(*b, 1).p_offset + 8);
       },
       "whose place in the file is not aligned as its address"},
      {"the code segment's place in the file moved onto the one before",
       [](std::string* b) { PutInLoaded(b, 1, offsetof(Elf64_Phdr, p_offset), Elf64_Off{0}); },
       "out of order or overlapping the one before it"},
      {"code partly zero-filled",
       [](std::string* b) { PutInLoaded(b, 1, offsetof(Elf64_Phdr, p_filesz), Elf64_Xword{0x10}); },
       "has a segment of code at 0x"},
      {"the part made read-only after relocation far beyond the segments",
       [](std::string* b) {
         Put(b, ProgramHeaders(*b, PT_GNU_RELRO).at(0) + offsetof(Elf64_Phdr, p_memsz),
             Elf64_Xword{1} << 30);
       },
       "has its read-only part after relocation outside what its segments load"},
      {"a loaded segment taken away",
       [](std::string* b) { PutInLoaded(b, 1, offsetof(Elf64_Phdr, p_type), Elf64_Word{PT_NULL}); },
       "has a section at 0x"},
      {"code that may not be run",
       [](std::string* b) { PutInLoaded(b, 1, offsetof(Elf64_Phdr, p_flags), Elf64_Word{PF_R}); },
       "in a segment that may not be read, written or run as it needs"},
      {"data that may not be written",
       [](std::string* b) {
         // The cases on writable data take the last loaded segment, so they rely on the image
         // keeping its data there.
         const size_t last = ProgramHeaders(*b, PT_LOAD).size() - 1;
         PutInLoaded(b, last, offsetof(Elf64_Phdr, p_flags), Elf64_Word{PF_R});
       },
       "in a segment that may not be read, written or run as it needs"},
      {"a second dynamic section",
       [](std::string* b) {
         // Turns the first note into a second PT_DYNAMIC header, so the table keeps its length and
         // e_phnum stays right.
         Put(b, ProgramHeaders(*b, PT_NOTE).at(0) + offsetof(Elf64_Phdr, p_type),
             Elf64_Word{PT_DYNAMIC});
       },
       "has its dynamic section outside what its segments load"},
      {"the dynamic section moved off its place",
       [](std::string* b) {
         Put(b, ProgramHeaders(*b, PT_DYNAMIC).at(0) + offsetof(Elf64_Phdr, p_vaddr),
             Elf64_Addr{0x10});
       },
       "has its dynamic section outside what its segments load"},
      {"the dynamic section beyond what its segment takes from the file",
       [](std::string* b) {
         const size_t last = ProgramHeaders(*b, PT_LOAD).size() - 1;
         // The size in memory is untouched, so the dynamic section still has an address inside the
         // segment, but its bytes would now be zero-fill and not come from the file.
         PutInLoaded(b, last, offsetof(Elf64_Phdr, p_filesz), Elf64_Xword{0x10});
       },
       "has its dynamic section outside what its segments load"},
  };
#ifndef __x86_64__
  GTEST_SKIP() << "the cases are written for an x86-64 image";
#endif
  for (const auto& c : cases) {
    const std::string image = SpoiltImage("image.so", c.spoil);
    const Done checked = CheckAddonImageFile(image);
    EXPECT_FALSE(checked.Ok()) << c.what;
    // Checked in two steps, the start here and the telling words below, because addresses and
    // sizes that depend on the build can stand between them.
    EXPECT_EQ(checked.Why().rfind("the add-on image " + image + " has ", 0), 0u)
        << c.what << ": " << checked.Why();
    EXPECT_NE(checked.Why().find(c.problem), std::string::npos) << c.what << ": " << checked.Why();
  }
}

// Whether loading `image` in a child process ends by a signal (the loader
// crashed) rather than by a return, failed or not.
bool LoaderCrashesOn(const std::string& image) {
  // The load happens in a child because a crash inside dlopen would otherwise end the whole test
  // program; the parent learns of it from the wait status.
  const pid_t child = ::fork();
  if (child == 0) {
    // RTLD_NOW resolves every symbol during the call, so faults that lazy binding would put off
    // show up here.
    void* handle = ::dlopen(image.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::_exit(handle != nullptr ? 0 : 1);
  }
  int status = 0;
  // When the child cannot be started or waited for, the answer is "no crash", the same as for a
  // load that merely fails.
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status);
}

// Every field of every program header set to values a mutant would hold:
// each mutant is refused, or the loader takes it (or fails) without a crash.
TEST_F(ElfCheckTest, NoMutantOfTheSegmentHeadersThatPassesCrashesTheLoader) {
#ifndef __x86_64__
  GTEST_SKIP() << "the cases are written for an x86-64 image";
#endif
  const std::string built = ReadFile(ADDON_IMAGE);
  // Beside a link to the libraries the image needs, as it lies when built
  // or installed: the loader then goes on to relocate it and run its
  // constructors, as the host's own loading does.
  const std::string image = ADDON_IMAGE;
  // Mutants are written to add-ons/ in the temporary folder, so the link named lib beside it makes
  // add-ons/../lib lead to the real libraries. A symlink's target is resolved from where the link
  // lies, so ADDON_IMAGE has to be an absolute path.
  const std::string libraries = image.substr(0, image.rfind('/')) + "/../lib";
  ASSERT_EQ(::mkdir(PathOf("add-ons").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(libraries.c_str(), PathOf("lib").c_str()), 0);
  // Each 64-bit field set to values a mutant would hold, absolute and near
  // its own; the type and the rights set to those of other segments.
  const size_t wide[] = {offsetof(Elf64_Phdr, p_offset), offsetof(Elf64_Phdr, p_vaddr),
                         offsetof(Elf64_Phdr, p_filesz), offsetof(Elf64_Phdr, p_memsz),
                         offsetof(Elf64_Phdr, p_align)};
  const Elf64_Xword values[] = {0,
                                1,
                                3,
                                0x10,
                                0x1001,
                                Elf64_Xword{1} << 30,
                                Elf64_Xword{1} << 40,
                                Elf64_Xword{1} << 47,
                                ~Elf64_Xword{0} - 0xfff};
  const Elf64_Word types[] = {PT_NULL, PT_LOAD, PT_DYNAMIC, PT_NOTE, PT_GNU_RELRO};
  const Elf64_Word rights[] = {0, PF_R, PF_R | PF_W, PF_R | PF_X};
  // Counts the mutants that reached the loader. Without it, a check that refused everything would
  // pass this test with nothing loaded.
  int passed = 0;
  const auto tryMutant = [&](const std::string& bytes, const std::string& what) {
    // One file name serves all mutants. Each is loaded in a new child, so the loader never meets
    // an earlier mutant it still has open under that name.
    const std::string mutant = WriteFile("add-ons/mutant.so", bytes);
    if (!CheckAddonImageFile(mutant).Ok()) return;
    ++passed;
    EXPECT_FALSE(LoaderCrashesOn(mutant)) << what;
  };
  // Goes over all headers, not just the loaded segments, as the loader reads others too, such as
  // PT_DYNAMIC and PT_GNU_RELRO. Each header gives 5 fields times 12 values, 5 types and 4 rights:
  // 69 mutants.
  for (const size_t header : ProgramHeaders(built)) {
    const std::string where = "program header at " + std::to_string(header);
    for (const size_t field : wide) {
      Elf64_Xword own;
      std::memcpy(&own, built.data() + header + field, sizeof(own));
      std::vector<Elf64_Xword> tried(std::begin(values), std::end(values));
      // A step of 0x10 upsets the alignment to a page, while 0x1000 moves by a whole 4 KiB page
      // and keeps it. The arithmetic is unsigned: an own value of 0 less 0x1000 wraps to
      // 0xfffffffffffff000, which is well defined.
      tried.insert(tried.end(), {own + 0x10, own + 0x1000, own - 0x1000});
      for (const Elf64_Xword value : tried) {
        // A new copy for each value, so a mutant differs from the built image in one field only.
        std::string bytes = built;
        Put(&bytes, header + field, value);
        tryMutant(bytes, where + ", field at " + std::to_string(field) + " set to " +
                             std::to_string(value));
      }
    }
    for (const Elf64_Word type : types) {
      std::string bytes = built;
      Put(&bytes, header + offsetof(Elf64_Phdr, p_type), type);
      tryMutant(bytes, where + ", type set to " + std::to_string(type));
    }
    for (const Elf64_Word right : rights) {
      std::string bytes = built;
      Put(&bytes, header + offsetof(Elf64_Phdr, p_flags), right);
      tryMutant(bytes, where + ", rights set to " + std::to_string(right));
    }
  }
  EXPECT_GT(passed, 0) << "some harmless mutants pass (a field the loader does not read)";
}

TEST_F(ElfCheckTest, WhatIsNoFileIsRefused) {
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
  // Nothing opens this fifo for writing, so a check that opened it for reading in the ordinary
  // blocking way would hang here and not fail.
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0644), 0);
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {PathOf("folder"), "the add-on image " + PathOf("folder") + " is a folder"},
      {PathOf("fifo"), "the add-on image " + PathOf("fifo") + " is not a regular file"},
      {PathOf("none.so"),
       "cannot load the add-on image " + PathOf("none.so") + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    const Done checked = CheckAddonImageFile(c.path);
    EXPECT_FALSE(checked.Ok()) << c.path;
    // Compared whole, unlike the errors above, since these hold nothing that varies beyond the
    // path.
    EXPECT_EQ(checked.Why(), c.error);
  }
}

}  // namespace
