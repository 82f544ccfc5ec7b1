// The desktop's application entries, as far as they say whether a program
// runs in a terminal.
#pragma once

#include <string>
#include <vector>

namespace platform {

// What the desktop entries say of the program at path: 1 graphical
// (Terminal=false), 0 text (Terminal=true), -1 no entry runs this program.
// The entries are read through an index that is rebuilt only when one of
// their directories has changed; the few entries that name this program are
// checked against their files' identities and read again when they changed.
int desktopEntryKind(const std::string& path);

// The applications/ directories of XDG_DATA_HOME and XDG_DATA_DIRS, most
// important first.
std::vector<std::string> applicationDirectories();

}  // namespace platform
