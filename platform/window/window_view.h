// What a backend may read of the window core: the window records and the few
// pieces of state beyond them that a display shows.  Read-only; a pointer or
// value is valid until the core next runs (a message is delivered or a Win*
// call is made).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/api/os2_types.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_state.h"

namespace platform::view {

// The window's record, or null for a handle that names no window.  The
// desktop's record (HWND_DESKTOP) lists the top-level windows in z-order, the
// top first.
const core::Window* window(HWND hwnd);

// Whether the window and all its parents up to the desktop are visible.
bool isVisible(HWND hwnd);

// A frame's interior (what is inside its border and title bar, the menu
// bar included), in the frame's coordinates: see WindowMetrics.
RECTL frameInterior(HWND frame);
// The border and title bar that frame's flags and style ask for.
core::FrameDecorations frameDecorations(HWND frame);

HWND focusWindow();
HWND activeWindow();

// Where an entry field's text starts, in pels from its left edge: the
// backend draws the text there, as the core maps clicks to characters from
// there.
LONG textOrigin(HWND entryField);

// Whether a push button is drawn as the default one: the focused push button
// of its dialog while one has the focus, else the BS_DEFAULT one.
bool showsAsDefault(HWND button);

// Menu mode: the frame whose menu is in menu mode (0: none), the submenu
// heads open from the bar down, and the highlighted item (0: none).
struct MenuMode {
  HWND frame = 0;
  std::vector<USHORT> openSubmenus;
  USHORT highlighted = 0;
  // Where the highlighted item stands: -1 on the bar, k in the pull-down of
  // openSubmenus[k].  An item is highlighted by its place, not its id alone:
  // a head and an item of its submenu may share an id.
  int highlightedLevel = -1;
};
MenuMode menuMode();

// Colours resolved to 0x00RRGGBB: a colour as the program gives it to
// WinFillRect (a system colour SYSCLR_*, or a colour index CLR_*), and a
// window's foreground with its presentation parameters.
RgbColor systemColor(LONG color);
RgbColor foregroundColor(HWND hwnd);

// A window's font from PP_FONTNAMESIZE ("18.Courier"): points 0 and an empty
// face for the system font.
struct FontRequest {
  int points = 0;
  std::string face;
};
FontRequest font(HWND hwnd);

// The bytes of a resource of the program's module: the frame's icon
// (pointer), a bitmap static's bitmap.  Empty when there is none.
std::vector<BYTE> iconBytes(HWND frame);
std::vector<BYTE> bitmapBytes(HWND bitmapStatic);

// System icons.  A static of style SS_SYSICON shows one of the system's own
// icons rather than a resource of the program: its text is "#" and the
// icon's SPTR_ number in decimal ("#13" is the error icon).  The message box
// shows its MB_ERROR icon so.  0 when the window is no such static.
ULONG systemIconOf(HWND hwnd);

}  // namespace platform::view
