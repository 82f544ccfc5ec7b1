// Where a session's program is looked for and where it starts: the two
// facts of the environment that the session manager starts by, and that
// the program's Tab completion must read the same way.
#pragma once

#include <string>

namespace platform {

// The search path of the environment, or the system's default when PATH is
// not set at all.
std::string programSearchPath();

// The home directory: $HOME, else the password database, else empty.
std::string homeDirectory();

}  // namespace platform
