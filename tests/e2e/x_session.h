// What the end-to-end tests need to run the real program on a real X server:
// an Xvfb of their own on a free display, the program started in a program
// directory and home of the test's own, windows found and read through Xlib,
// and a user's keys and clicks through xdotool.  Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/temp_dir.h"

typedef struct _XDisplay Display;
typedef unsigned long XWindowId;

namespace e2e {

// Runs a command (argv, no shell) with DISPLAY set, waits for it and gives
// its exit status (-1 when it could not start).
int runCommand(const std::vector<std::string>& argv, const std::string& display);

// Polls until ready() holds or the time is up.
bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout);

// How the desktop looks: a bare server, or one with a window manager whose
// decorations take part of each frame (openbox unless another of
// scripts/xvfb.sh's window_managers is named); the screen's resolution.
struct Desktop {
  bool windowManager = false;
  int dpi = 96;
  std::string manager = "openbox";

  // "bare", or the window manager's name.
  std::string name() const { return windowManager ? manager : "bare"; }
};

// How a test's desktop reads in its parameterised name's listing.
inline void PrintTo(const Desktop& desktop, std::ostream* out) {
  *out << desktop.name() << ", " << desktop.dpi << " dpi";
}

class XServer {
 public:
  // Starts Xvfb on a free display with a screen of this size, and the
  // window manager when asked for, ready to manage windows (it has managed
  // one of another client).  The waits are generous (a minute), so that a
  // loaded machine starts it too.
  XServer(int width, int height, Desktop desktop = {});
  // A server someone else runs (weston's XWayland) with its window manager,
  // connected to within the timeout; it is left running at the end.
  XServer(const std::string& display, Desktop desktop, std::chrono::milliseconds timeout);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }
  const Desktop& desktop() const { return desktop_; }

  // Top-level windows that are mapped, bottom to top, as the server stacks
  // them.
  std::vector<XWindowId> stackingOrder() const;
  std::string windowName(XWindowId window) const;
  std::optional<XWindowId> findWindow(const std::string& name) const;
  // Every mapped top-level window with this name, bottom to top.
  std::vector<XWindowId> findWindows(const std::string& name) const;
  // The child of the root window that holds a window (its window manager's
  // frame, or itself), as stackingOrder lists it.
  XWindowId topLevelOf(XWindowId window) const;
  // Waits for a mapped top-level window with this name.
  std::optional<XWindowId> waitForWindow(const std::string& name,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  bool waitForWindowGone(const std::string& name,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  struct Geometry {
    int x, y, width, height;  // root coordinates, top-left origin
  };
  Geometry geometry(XWindowId window) const;
  XWindowId focusWindow() const;
  // Where the pointer is, in root coordinates.
  std::pair<int, int> pointer() const;
  std::string property(XWindowId window, const std::string& name) const;

  // xdotool, on this server.
  bool xdotool(const std::vector<std::string>& args) const;
  // Focuses the window (no window manager: windowfocus --sync) and presses
  // the keys in order (xdotool key names).
  bool keys(XWindowId window, const std::vector<std::string>& keys) const;
  bool type(XWindowId window, const std::string& text) const;
  bool clickAt(int x, int y) const;
  // A screenshot of the whole screen.
  bool screenshot(const std::string& pngPath) const;
  // Ends the server at once, as a crash or the end of a desktop session
  // does; this object's own connection is closed first.
  void killServer();
  // Whether a client owns this selection ("PRIMARY", "CLIPBOARD").
  bool selectionOwned(const std::string& selection) const;

  // Reads the texts back from the pixels the window shows (its window
  // manager's frame included) until each is found, for at most 30 s;
  // the last capture stays at pngPath.  Empty when all are found, else what
  // was missing and what was read (scripts/screen_text.sh).
  std::string textsNotOnScreen(XWindowId window, const std::string& pngPath,
                               const std::vector<std::string>& texts) const;

 private:
  std::string name_;
  Desktop desktop_;
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  Display* display_ = nullptr;
  testing_files::TempDir work_;
};

// A program directory with the built executable and its help library in it,
// a home directory, and the running program.
class TarvoRun {
 public:
  explicit TarvoRun(const XServer& x);
  // Another start of the program of first (its program directory, home and
  // environment), on this server.
  TarvoRun(const XServer& x, const TarvoRun& first);
  ~TarvoRun();
  TarvoRun(const TarvoRun&) = delete;
  TarvoRun& operator=(const TarvoRun&) = delete;

  const std::string& programDir() const { return programDir_; }
  const std::string& home() const { return home_; }
  std::string recordPath(const std::string& name) const { return home_ + "/" + name + ".record"; }
  // Environment added for the program (and so for what it starts).
  std::map<std::string, std::string> environment;

  bool start();
  bool running();
  pid_t pid() const { return pid_; }
  // Waits for the program's end; its exit status, or nullopt on timeout.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  const XServer& x_;
  testing_files::TempDir root_;
  std::string programDir_;
  std::string home_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace e2e
