// The dynamic section of an ELF file: which shared libraries a program links.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The DT_NEEDED names of an ELF file, empty for anything that is not an ELF
// file of this machine's byte order or whose dynamic section cannot be read.
std::vector<std::string> neededLibraries(const std::string& path);

// Whether the ELF header at the start of head (size bytes of the file) is
// one this machine's kernel loads itself: a program or shared object for
// this machine or one the kernel runs beside it
// (32-bit x86 on x86-64, 32-bit ARM on 64-bit ARM), with program headers of
// the size the kernel reads.  On a machine this table does not know, every
// well-formed header passes and exec has the last word.
bool isLoadableElf(const unsigned char* head, size_t size);

}  // namespace platform
