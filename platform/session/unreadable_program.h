// Whether a program the user may run but not read can run at all.
#pragma once

#include <string>

#include "platform/api/os2_types.h"

namespace platform {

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

}  // namespace platform
