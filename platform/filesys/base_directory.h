// The user's base directories for configuration, state and caches, as the
// desktop's base-directory convention places them.
#pragma once

#include <string>

namespace platform {

// "$variable/tarvo" when that variable holds an absolute path (the convention
// ignores a relative one), else "$HOME/defaultUnderHome/tarvo", the home from
// the password database when HOME is not an absolute path; empty when
// neither is known.  For instance "XDG_STATE_HOME" and ".local/state".
std::string userBaseDirectory(const char* variable, const char* defaultUnderHome);

// Makes the directory and any missing parent, private to the user as the
// convention asks of directories it creates.  False when one cannot be made.
bool makeDirectories(const std::string& directory);

}  // namespace platform
