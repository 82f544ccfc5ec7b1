// Telling a graphical program from one that needs a terminal, for sessions of
// the default type.
#pragma once

#include <string>
#include <vector>

#include "platform/os2_types.h"

namespace platform {

enum class ProgramKind { Graphical, Text };

// What the desktop's application entries say of the program at path, else
// what its ELF dynamic section says; anything neither shows to be graphical is
// Text.  Reads the ELF header and dynamic section of this one file, and the
// desktop entries through an index that is rebuilt only when one of their
// directories has changed.
ProgramKind programKind(const std::string& path);

// What the desktop entries alone say: 1 graphical (Terminal=false), 0 text
// (Terminal=true), -1 no entry runs this program.
int desktopEntryKind(const std::string& path);

// The DT_NEEDED names of an ELF file, empty for anything that is not an ELF
// file of this machine's byte order or whose dynamic section cannot be read.
std::vector<std::string> neededLibraries(const std::string& path);

// Whether a needed library is one only a program with windows links.
bool isDisplayLibrary(const std::string& soname);

// What exec would say of the file's format, found without starting it, so
// that a terminal is not opened for a program that exec would refuse: 0 for
// an ELF file or a script whose interpreter can run; for a script whose
// interpreter is missing or cannot run, the code exec's error would give;
// ERROR_BAD_EXE_FORMAT for anything else; and 0 for a file that may not be
// read, whose format only exec can tell.
APIRET executableFormatError(const std::string& path, const std::string& home);

// The applications/ directories of XDG_DATA_HOME and XDG_DATA_DIRS, most
// important first.
std::vector<std::string> applicationDirectories();

}  // namespace platform
