// Startup notification: a start tells the desktop that a program is on its
// way, so that the desktop can show it and give the program's first window
// the focus although the user acted in another program's window.
//
// The session manager decides which starts take part and what their
// sequence says; whoever shows the windows carries it out through this seam:
// the desktop backend sends the messages on the display and ends the
// sequence, the headless backend records it.  Without a notifier (no
// display) starts go on without.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a sequence's "new:" message says.  SCREEN is the notifier's own.
struct StartupSequence {
  std::string id;       // ID, also the started program's DESKTOP_STARTUP_ID
  std::string name;     // NAME: the desktop entry's name
  std::string binary;   // BIN: the started program's argv[0]
  std::string icon;     // ICON, empty when the entry gives none
  std::string wmClass;  // WMCLASS, empty when the entry gives none
};

// How long a started program has to end its sequence itself.
inline constexpr unsigned kStartupTimeoutMs = 15000;

class StartupNotifier {
 public:
  virtual ~StartupNotifier() = default;
  // The display's time of the key press or click the program is acting on
  // (the server's milliseconds), 0 when none is known.
  virtual uint32_t userActionTime() = 0;
  // Announces the sequence ("new:") before its program is started.
  virtual void beginStartup(const StartupSequence& sequence) = 0;
  // The program runs as process pid: the sequence ends ("remove:") when the
  // process exits or kStartupTimeoutMs after this call, unless the program
  // (or the window manager for it) has ended it first.
  virtual void watchStartup(const std::string& id, pid_t pid) = 0;
  // The program did not start: the sequence ends now.
  virtual void endStartup(const std::string& id) = 0;
};

// Installed by the backend that shows the windows; nullptr: none.
void setStartupNotifier(StartupNotifier* notifier);
StartupNotifier* startupNotifier();

// The sequence for starting the file at path (absolute) as argv0, when its
// desktop entry says StartupNotify=true or gives a StartupWMClass, with an id
// that carries the time of the user's action.
std::optional<StartupSequence> startupSequenceFor(const std::string& path, const std::string& argv0,
                                                  uint32_t actionTime);

// A startup id unique to this process and start: the launcher, its process
// and host, the program's name and a count, and "_TIME" with actionTime
// when it is known.
std::string makeStartupId(const std::string& binary, uint32_t actionTime);

// The longest startup id taken from outside; the ids launchers make are a
// few dozen bytes.
inline constexpr size_t kMaxStartupIdBytes = 512;

// Whether an id given to this program (its own DESKTOP_STARTUP_ID) may be
// carried on: 1 to kMaxStartupIdBytes bytes of UTF-8 without control
// characters, which a message or a window property could not carry
// unchanged.
bool isUsableStartupId(std::string_view id);

}  // namespace platform
