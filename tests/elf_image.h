// Small ELF file images for the format checks: a header and one loadable
// segment, for any machine, class, type and byte order, made here so that no
// cross compiler is needed.  Nothing in them is meant to run.
#pragma once

#include <elf.h>

#include <cstring>
#include <string>

namespace elf_image {

template <typename Ehdr, typename Phdr>
std::string imageOf(unsigned char elfClass, uint16_t machine, uint16_t type, unsigned char byteOrder) {
  Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = elfClass;
  header.e_ident[EI_DATA] = byteOrder;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = type;
  header.e_machine = machine;
  header.e_version = EV_CURRENT;
  header.e_entry = 0x400000 + sizeof(Ehdr) + sizeof(Phdr);
  header.e_phoff = sizeof(Ehdr);
  header.e_ehsize = sizeof(Ehdr);
  header.e_phentsize = sizeof(Phdr);
  header.e_phnum = 1;
  Phdr segment{};
  segment.p_type = PT_LOAD;
  segment.p_flags = PF_R | PF_X;
  segment.p_vaddr = segment.p_paddr = 0x400000;
  segment.p_filesz = segment.p_memsz = sizeof(Ehdr) + sizeof(Phdr) + 16;
  segment.p_align = 0x1000;
  std::string image(reinterpret_cast<const char*>(&header), sizeof header);
  image.append(reinterpret_cast<const char*>(&segment), sizeof segment);
  image.append(16, '\0');  // where the entry point is: no instruction of any machine worth running
  return image;
}

// An ELF program for machine (EM_AARCH64, EM_X86_64, ...).
inline std::string elfProgram(uint16_t machine, unsigned char elfClass = ELFCLASS64, uint16_t type = ET_EXEC,
                              unsigned char byteOrder = ELFDATA2LSB) {
  return elfClass == ELFCLASS32 ? imageOf<Elf32_Ehdr, Elf32_Phdr>(elfClass, machine, type, byteOrder)
                                : imageOf<Elf64_Ehdr, Elf64_Phdr>(elfClass, machine, type, byteOrder);
}

}  // namespace elf_image
