// SPDX-License-Identifier: MIT
// The check an add-on image passes before it is loaded, on copies of the
// real image spoilt in one way each.
#include <elf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "host/ElfImageCheck.h"
#include "tests/support/TestSupport.h"

namespace {

class ElfCheckTest : public TempFolderTest {
 protected:
  // A copy of the add-on image, changed by `spoil`, as the file `name`.
  std::string SpoiltImage(const std::string& name, const std::function<void(std::string*)>& spoil) {
    std::string bytes = ReadFile(ADDON_IMAGE);
    spoil(&bytes);
    return WriteFile(name, bytes);
  }
};

template <typename Field>
void Put(std::string* bytes, size_t offset, Field value) {
  std::memcpy(&(*bytes)[offset], &value, sizeof(value));
}

// Where the last loaded segment of the image ends in its file.
size_t LoadedEnd(const std::string& bytes) {
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  size_t end = 0;
  for (size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof(segment), sizeof(segment));
    if (segment.p_type == PT_LOAD) end = std::max(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

// Makes the image's dynamic symbol process_refs of the symbol type `type`.
void RetypeEntry(std::string* bytes, unsigned char type) {
  Elf64_Ehdr header;
  std::memcpy(&header, bytes->data(), sizeof(header));
  for (size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr table;
    std::memcpy(&table, bytes->data() + header.e_shoff + i * sizeof(table), sizeof(table));
    if (table.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr names;
    std::memcpy(&names, bytes->data() + header.e_shoff + table.sh_link * sizeof(names),
                sizeof(names));
    for (size_t at = table.sh_offset; at < table.sh_offset + table.sh_size;
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes->data() + at, sizeof(symbol));
      if (std::strcmp(bytes->c_str() + names.sh_offset + symbol.st_name, "process_refs") != 0)
        continue;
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
         Put(b, offsetof(Elf64_Ehdr, e_shoff), Elf64_Off{0});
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
      EXPECT_EQ(error.rfind("the add-on image " + image + " " + c.problem, 0), 0u)
          << c.what << ": " << error;
    }
  }
}

TEST_F(ElfCheckTest, WhatIsNoFileIsRefused) {
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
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
    EXPECT_EQ(checked.Why(), c.error);
  }
}

}  // namespace
