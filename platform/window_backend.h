// The small interface between the window core and whatever shows its windows.
// The core owns every window, message and timer; a backend only mirrors the
// top-level windows and controls on a display (or on nothing at all), keeps
// the clock and waits for the user.  The backend is chosen by what is linked:
// each backend library defines platform::windowBackend().
//
// What the user does comes back through platform/window_input.h, the same
// calls for an event-driven toolkit and for the headless test driver.
#pragma once

#include <cstdint>

#include "platform/os2_types.h"

namespace platform {

// Sizes the core lays windows out with.  Dialog units are a quarter of the
// average character width across and an eighth of the character height up.
struct WindowMetrics {
  LONG averageCharWidth;
  LONG charHeight;
  LONG titleBarHeight;
  LONG menuBarHeight;
  LONG thinBorder;    // FCF_BORDER
  LONG dialogBorder;  // FCF_DLGBORDER, FS_DLGBORDER
  LONG sizeBorder;    // FCF_SIZEBORDER
};

// What changed about a window the backend mirrors; the backend reads the new
// state back through platform/window_core.h.
enum class WindowChange : uint8_t { Text, Geometry, Visibility, ZOrder, State, Menu, Enabled };

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // A top-level window or a control came into being / is about to go.
  virtual void windowCreated(HWND /*hwnd*/) {}
  virtual void windowDestroyed(HWND /*hwnd*/) {}
  virtual void windowChanged(HWND /*hwnd*/, WindowChange /*what*/) {}
  virtual void focusChanged(HWND /*hwnd*/) {}

  virtual LONG screenWidth() = 0;
  virtual LONG screenHeight() = 0;
  virtual WindowMetrics metrics() = 0;

  // Milliseconds on the backend's clock.
  virtual uint64_t now() = 0;

  // Called when the core has nothing to deliver: feed user input into the
  // core, waiting at most until deadlineMs on the backend's clock (UINT64_MAX:
  // no timer is due).  Returns false when no input will ever come again: the
  // headless backend's script has run out.
  virtual bool waitForInput(uint64_t deadlineMs) = 0;

  virtual void beep(ULONG frequency, ULONG duration) = 0;

  // Shows a help panel in a help viewer window with the help instance's
  // window title.  The default has no viewer and shows nothing (the help
  // manager keeps its own record of what was asked for); a desktop backend
  // puts a real viewer here.
  virtual void showHelpPanel(const char* /*windowTitle*/, USHORT /*panelId*/, const char* /*title*/,
                             const char* /*text*/) {}
};

// Defined by the linked backend.
WindowBackend& windowBackend();

// Writes BEL to the controlling terminal, if the process has one: a beep for
// a backend that has no better one.
void ringTerminalBell();

}  // namespace platform
