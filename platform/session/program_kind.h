// Telling a graphical program from one that needs a terminal, for sessions of
// the default type.
#pragma once

#include <string>

namespace platform {

enum class ProgramKind { Graphical, Text };

// What the desktop's application entries say of the program at path, else
// what its ELF dynamic section says; anything neither shows to be graphical is
// Text.
ProgramKind programKind(const std::string& path);

// Whether a needed library is one only a program with windows links.
bool isDisplayLibrary(const std::string& soname);

}  // namespace platform
