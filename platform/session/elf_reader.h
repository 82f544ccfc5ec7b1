// The dynamic section of an ELF file: which shared libraries a program links.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The DT_NEEDED names of an ELF file, empty for anything that is not an ELF
// file of this machine's byte order or whose dynamic section cannot be read.
std::vector<std::string> neededLibraries(const std::string& path);

}  // namespace platform
