// The help library: a text file of numbered panels that the help manager
// shows.  The format is described at the reader in help_library.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/api/os2_types.h"

namespace platform {

struct HelpPanel {
  USHORT id = 0;
  std::string title;
  std::string text;  // lines joined by '\n', without trailing blank lines
};

struct HelpLibrary {
  std::vector<HelpPanel> panels;  // in file order
};

enum class HelpLibraryResult { Ok, NotFound, Damaged };

// Bounds beyond which a library counts as damaged.
inline constexpr size_t maxHelpPanelBytes = 64 * 1024;
inline constexpr size_t maxHelpLibraryBytes = 4 * 1024 * 1024;

// Parses a library's text; library is only written on success.
HelpLibraryResult parseHelpLibrary(std::string_view text, HelpLibrary& library);

// Reads and parses the file at path: NotFound when it cannot be opened.
HelpLibraryResult loadHelpLibrary(const std::string& path, HelpLibrary& library);

// Where the library named name is looked for: a name with a directory part as
// given; a bare name in the current directory, then in each directory of the
// HELP environment variable (separated by ';' or ':'), then in
// executableDirectory.  Gives the first candidate that is a regular file, or
// an empty string.
std::string findHelpLibrary(const std::string& name, const std::string& executableDirectory);

// The directory of the running executable, as DosQueryModuleName reports
// it; empty when it cannot be told.
std::string executableDirectory();

const HelpPanel* findHelpPanel(const HelpLibrary& library, USHORT id);

}  // namespace platform
