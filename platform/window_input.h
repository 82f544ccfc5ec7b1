// What a user does, as a backend reports it to the window core.  A toolkit's
// event callbacks and the headless test driver call the same operations, and
// the core turns them into the messages the platform would deliver: keys to
// the focus window, clicks to controls, menu choices to the frame.
#pragma once

#include "platform/os2_types.h"

namespace platform {

// One key event in WM_CHAR's layout: KC_ flags, repeat count, scan code,
// character and virtual key.  F1 is the help key: it becomes WM_HELP, or
// asks for the highlighted item's help while a menu is in menu mode.
void inputKey(USHORT flags, UCHAR repeat, UCHAR scanCode, USHORT character, USHORT virtualKey);

// A click of mouse button 1 on a window: the window's frame is raised and
// activated, a control takes the focus, a button is pressed.
void inputClick(HWND hwnd);

// The user chose a menu item of a frame's menu bar (or one of its submenus).
void inputMenuChoice(HWND frame, USHORT id);

// Menu mode: an item of the frame's menu bar is highlighted, or none is.
void inputMenuHighlight(HWND frame, USHORT id);
void inputMenuEnd();

// The system menu's Close or the window manager's close button.
void inputCloseRequest(HWND topLevel);

// The user moved a top-level window (by its title bar): its new lower-left
// corner on the desktop.
void inputWindowMoved(HWND topLevel, LONG x, LONG y);

}  // namespace platform
