// The user's home directory, and names that start with it.
#pragma once

#include <string>

namespace platform {

// $HOME when it holds an absolute path, else the home from the password
// database; empty when neither is known.
std::string userHomeDirectory();

// A name as the user typed it, with a leading "~" or "~/" standing for the
// home directory, as a shell reads it.  "~name" (another user's home) and a
// "~" anywhere else are taken as they are, and so is everything when the
// home is not known.
std::string withHomeExpanded(const std::string& typed);

}  // namespace platform
