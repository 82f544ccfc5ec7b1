// The desktop's application entries, as far as they say whether a program
// runs in a terminal and how its start is announced.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// What a program's desktop entry says about its start.
struct StartupTraits {
  bool notify = false;   // StartupNotify=true: the program ends its sequence itself
  bool refuses = false;  // StartupNotify=false: the program breaks with one
  std::string wmClass;   // StartupWMClass
  std::string icon;      // Icon
  std::string name;      // Name
};

// What the desktop entries say of the program at path: 1 graphical
// (Terminal=false), 0 text (Terminal=true), -1 no entry runs this program.
// The entries are read through an index that is rebuilt only when one of
// their directories has changed; the few entries that name this program are
// checked against their files' identities and read again when they changed.
int desktopEntryKind(const std::string& path);

// What the entry that runs the program at path says about its start (found as
// for desktopEntryKind), nothing when no entry runs it.
std::optional<StartupTraits> desktopEntryStartup(const std::string& path);

// The applications/ directories of XDG_DATA_HOME and XDG_DATA_DIRS, most
// important first.
std::vector<std::string> applicationDirectories();

}  // namespace platform
