// What the platform knows of the running program's own file, beyond
// DosQueryModuleName (system_services.h).
#pragma once

#include <string>

#include "platform/api/os2_types.h"

namespace platform {

// The path the program was started by (its first argument), made absolute
// against the current directory; the same contract as DosQueryModuleName.
// The fallback when the system cannot tell the executable's own path.
APIRET queryInvocationPath(ULONG cbName, PCHAR pch);

// What DosQueryModuleName reports instead of the running executable, so that
// tests can place the program's directory: a path, or a failure.
struct ModuleNameOverride {
  bool fails = false;
  std::string path;
};
// nullptr: the running executable again.  The record is copied.
void overrideModuleName(const ModuleNameOverride* moduleName);

}  // namespace platform
