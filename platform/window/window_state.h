// The record the window core keeps for every window, and the core's own
// input messages.  Backends read records through platform/window/window_view.h
// and never write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/pm_win.h"

namespace platform::core {

enum class WindowKind : uint8_t {
  Desktop,
  Object,
  Frame,
  Client,  // a window of a registered class
  Button,
  Static,
  EntryField,
  SpinButton,
  Menu,
};

struct MenuItem {
  std::string text;
  USHORT id = 0;
  USHORT style = 0;
  USHORT attribute = 0;
  std::vector<MenuItem> submenu;
};

struct PresParam {
  ULONG id = 0;
  std::string value;  // the raw bytes of the parameter's value
};

// The border around a frame of some flags and style, and its title bar's
// height (0 without one), in pels.
struct FrameDecorations {
  LONG border = 0;
  LONG titleBar = 0;
};

// A window's text holds bytes as the program gives them; text typed or
// pasted on the desktop arrives as UTF-8.
struct Window {
  HWND handle = 0;
  WindowKind kind = WindowKind::Client;
  PFNWP proc = nullptr;
  ULONG classStyle = 0;
  HWND parent = 0;
  HWND owner = 0;
  std::vector<HWND> children;  // z-order, the top first
  ULONG style = 0;
  USHORT id = 0;
  std::string text;
  LONG x = 0, y = 0, cx = 0, cy = 0;  // in the parent, origin lower left
  bool invalid = false;
  RECTL invalidRect{};
  bool destroying = false;  // WM_DESTROY has been sent; the window is going
  std::vector<BYTE> words;
  std::vector<PresParam> presParams;

  // Frames and dialogs.
  ULONG frameFlags = 0;
  HWND client = 0;
  HWND menu = 0;
  HWND savedFocus = 0;
  ULONG iconId = 0;  // the frame's icon: a pointer resource of the program's module (0: none)
  bool isDialog = false;

  // Buttons.
  ULONG checked = 0;
  bool pressed = false;  // held down by the mouse or by Space
  // Entry fields and spin buttons.
  ULONG textLimit = 0;
  size_t cursor = 0;        // byte offset of the cursor, on a character boundary
  size_t anchor = 0;        // the selection's other end; == cursor: no selection
  size_t firstVisible = 0;  // byte offset of the first character shown (scrolling)
  bool changed = false;
  // Spin buttons.
  LONG spinLow = 0, spinHigh = 0, spinValue = 0;
  // Bitmap statics: the bitmap's resource id and whether the module has it.
  USHORT bitmapId = 0;
  bool bitmapFound = false;
  // Menus.
  std::vector<MenuItem> menuItems;
};

// How input reaches the controls.  The core posts what a backend reports and
// delivers it to the window it is for as these messages, so a control's
// behaviour lives in its window procedure:
// - keys: WM_CHAR, as the platform delivers it;
// - mouse: WM_MOUSEMOVE, WM_BUTTON1DOWN/UP/DBLCLK, WM_BUTTON2DOWN/UP/DBLCLK,
//   WM_BUTTON3DOWN/UP/DBLCLK with the platform's numbers (0x0070..0x0079),
//   mp1 = MPFROM2SHORT(x, y) in the window, lower-left origin;
// - the core's own input messages below, which the program never sees
//   (their mp1 points to a text the core owns until the message is handled).
inline constexpr ULONG WMP_INSERTTEXT = 0x0F01;  // mp1: const std::string* (UTF-8 typed text)
inline constexpr ULONG WMP_PASTE = 0x0F02;       // mp1: const std::string* (UTF-8 pasted text)
inline constexpr ULONG WMP_SPINARROW =
    0x0F03;  // mp1: TRUE for the up arrow; mp2: TRUE pressed, FALSE released

}  // namespace platform::core
