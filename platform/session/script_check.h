// What exec would say of a program's format, found without starting it.
#pragma once

#include <string>

#include "platform/api/os2_types.h"

namespace platform {

// What exec would say of the file's format, found without starting it, so
// that a terminal is not opened for a program that exec would refuse: 0 for
// an ELF file this machine runs, a script whose interpreter can run, or a
// file of a format registered with the kernel (an emulator for another
// machine's programs); for a script whose interpreter is missing or cannot
// run, the code exec's error would give; ERROR_BAD_EXE_FORMAT for anything
// else, an ELF file for another machine included; and for a file that may
// not be read, what unreadableProgramError() says.
APIRET executableFormatError(const std::string& path, const std::string& home);

}  // namespace platform
