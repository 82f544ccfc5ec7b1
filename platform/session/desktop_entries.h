// The desktop's application entries, as far as they say whether a program
// runs in a terminal and how its start is announced.
#pragma once

#include <cstddef>
#include <cstdint>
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
// An index tells which entry files name the program, and those few are read
// at the call, so an entry edited in place is seen as it is now.  The index
// is built again when one of the directories has changed: at the call, or,
// once buildDesktopIndexWhenIdle(true) was called, in the background, when
// the call looks up the one program in the last complete index and in the
// entry named after it ("prog.desktop").
int desktopEntryKind(const std::string& path);

// What the entry that runs the program at path says about its start (found as
// for desktopEntryKind), nothing when no entry runs it.
std::optional<StartupTraits> desktopEntryStartup(const std::string& path);

// While one of these lives, on the thread that made it, the entries of a
// program are read at its first look-up and kept for the later ones: one
// start asks up to three times for one program (how it runs, how it is
// announced, what its scope is called), and the files do not change in
// between in any way that a start could tell.
class DesktopEntryReading {
 public:
  DesktopEntryReading();
  ~DesktopEntryReading();
  DesktopEntryReading(const DesktopEntryReading&) = delete;
  DesktopEntryReading& operator=(const DesktopEntryReading&) = delete;
};

// For a program with an event loop: the index is built in slices, by
// advanceDesktopIndex, when the loop is idle, and never at a lookup; false
// (the default) builds it at the lookup that needs it.  Either drops the
// index there is.
void buildDesktopIndexWhenIdle(bool inBackground);
// Whether the loop has index work to do.
bool desktopIndexWorkPending();
// Builds on for about budgetMicroseconds (one entry file more at most).
void advanceDesktopIndex(uint64_t budgetMicroseconds);
// What the complete index holds, in bytes, for the benchmarks.
size_t desktopIndexBytes();

// The applications/ directories of XDG_DATA_HOME and XDG_DATA_DIRS, most
// important first.
std::vector<std::string> applicationDirectories();

}  // namespace platform
