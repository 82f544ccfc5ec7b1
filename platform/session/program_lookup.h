// Finding the file a session's program name stands for, before anything is
// started, so that a missing program is a return code and not a terminal
// window that flashes and closes.
#pragma once

#include <string>

#include "platform/api/os2_types.h"
#include "platform/session/search_path.h"

namespace platform {

struct ProgramLookup {
  APIRET code = NO_ERROR;  // NO_ERROR when path names an executable file
  std::string path;        // absolute path of the file found
};

// A name with a "/" is a path; a relative one is taken from home, where the
// session starts.  Any other name is looked for along searchPath (a
// colon-separated list): empty entries are skipped rather than read as the
// current directory, which the launcher's user never chose, and relative
// entries are taken from home as well.  Like exec's own search, a candidate
// that exists but cannot be run is remembered and the search goes on.
ProgramLookup lookUpProgram(const std::string& name, const std::string& searchPath, const std::string& home);

}  // namespace platform
