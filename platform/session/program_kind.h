// Telling a graphical program from one that needs a terminal, for sessions of
// the default type.
#pragma once

#include <string>
#include <vector>

#include "platform/api/os2_types.h"

namespace platform {

enum class ProgramKind { Graphical, Text };

// What the desktop's application entries say of the program at path, else
// what its ELF dynamic section says; anything neither shows to be graphical is
// Text.  Reads the ELF header and dynamic section of this one file, and the
// desktop entries through an index that is rebuilt only when one of their
// directories has changed; the few entries that name this program are checked
// against their files' identities and read again when they changed.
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
// ERROR_BAD_EXE_FORMAT for anything else; and for a file that may not be
// read, what unreadableProgramError() says.
APIRET executableFormatError(const std::string& path, const std::string& home);

// For a file the user may run but not read: the kernel loads a binary (ELF)
// without read permission, but a script's interpreter runs as the user and
// cannot read it, so it fails after the start.  Its header cannot be seen, so
// exec is asked: a child traced by the launcher execs the file and is killed
// at the end of that exec, before any instruction of what was loaded runs.
// ERROR_ACCESS_DENIED when an interpreter was loaded in front of the file,
// exec's own error when exec failed, 0 when the kernel loaded the file itself,
// for a readable file, and when the probe cannot be made (the start is then
// left to exec, as without it).
APIRET unreadableProgramError(const std::string& path);

// The applications/ directories of XDG_DATA_HOME and XDG_DATA_DIRS, most
// important first.
std::vector<std::string> applicationDirectories();

}  // namespace platform
