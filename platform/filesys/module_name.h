// What the platform knows of the running program's own file, beyond
// DosQueryModuleName (system_services.h).
#pragma once

#include <string>

#include "platform/api/os2_types.h"

namespace platform {

// The file the program was started by: its first argument, resolved against
// the current directory and through symbolic links; the same contract as
// DosQueryModuleName.  The fallback when the system cannot tell the
// executable's own path.  A first argument without a "/" (a name found on the
// search path) gives no path, and neither does a file that is not there.
APIRET queryInvocationPath(ULONG cbName, PCHAR pch);
// The same for a given first argument.
APIRET resolveInvocationPath(const std::string& first, ULONG cbName, PCHAR pch);

// What DosQueryModuleName reports instead of the running executable, so that
// tests can place the program's directory: a path, or a failure.
struct ModuleNameOverride {
  bool fails = false;
  std::string path;
};
// nullptr: the running executable again.  The record is copied.
void overrideModuleName(const ModuleNameOverride* moduleName);

}  // namespace platform
