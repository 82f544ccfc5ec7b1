// What a user does, as a backend reports it to the window core.  A toolkit's
// event callbacks and the headless test driver call the same operations.
// Each one only records the input and returns: the core turns it into the
// platform's messages when its loop next runs (keys to the focus window,
// clicks to controls, menu choices to the frame), so that no program code
// runs inside a toolkit's callback and a handler may open a nested loop or
// destroy any window.  Input for a window that a modal window has disabled
// is dropped when it is delivered, as the user cannot reach it.
//
// Coordinates are the platform's: pels, origin at the lower-left corner,
// relative to the window named.
#pragma once

#include <string_view>

#include "platform/api/os2_types.h"

namespace platform {

// One key event in WM_CHAR's layout: KC_ flags, repeat count, scan code,
// character and virtual key.  F1 is the help key: it becomes WM_HELP, or asks
// for the highlighted item's help while a menu is in menu mode.  F10 and Alt
// with a mnemonic letter enter menu mode; in menu mode the arrows, Enter,
// Escape and letters act on the menu.
void inputKey(USHORT flags, UCHAR repeat, UCHAR scanCode, USHORT character, USHORT virtualKey);

// Text typed on the desktop (through the keyboard or an input method), in
// UTF-8: one or more whole characters, inserted where a typed character would
// be.  A window's text holds bytes as the program gives them; text typed on
// the desktop arrives as UTF-8, and the entry field moves, deletes and
// selects by whole UTF-8 characters.
void inputText(std::string_view utf8);

// Mouse buttons 1 to 3 on a window.  clicks counts quick successive presses
// (2: a double click).  A press raises and activates the window's frame, and
// a control takes the focus; a release over the pressed button clicks it.
void inputMouseButton(HWND hwnd, int button, bool down, LONG x, LONG y, int clicks);
// The pointer moved while a button is held (selection in an entry field).
void inputMouseMove(HWND hwnd, LONG x, LONG y);

// A click of mouse button 1 on a window: press and release in one (the frame
// raised, the control focused, a button pressed).
void inputClick(HWND hwnd);

// A spin button's arrow pressed (up or down) and released.  Held, it repeats;
// with SPBS_FASTSPIN the steps speed up the longer it is held.
void inputSpinArrow(HWND spinButton, bool up, bool down);

// Text delivered for a paste that the core asked for (requestPaste), UTF-8.
void inputPaste(HWND hwnd, std::string_view utf8);

// The user chose a menu item of a frame's menu bar (or one of its submenus).
void inputMenuChoice(HWND frame, USHORT id);

// Menu mode, by the pointer: the item is highlighted (its submenu, if any,
// opens), or menu mode ends.  parentHead names the submenu the item is in,
// where the pointer is on a pull-down (0: found by its id).
void inputMenuHighlight(HWND frame, USHORT id, USHORT parentHead = 0);
void inputMenuEnd();

// The system menu's Close or the window manager's close button.
void inputCloseRequest(HWND topLevel);

// The desktop asks the program to end (a signal from the system, the session
// manager's die): the message loops end as after WM_QUIT, each modal window
// unanswered, so the program ends the way its own Exit ends it.  Asked again
// while the program ends, it is not asked twice.
void inputEndRequest();

// The desktop asks the program to save what it keeps (the session manager's
// save-yourself): WM_SAVEAPPLICATION goes to the client window of each main
// window (a top-level frame that is no dialog) when the input's turn comes,
// and once they have handled it, done(data, saved) is called; saved is false
// when a window answered it with nonzero (what it keeps could not be saved).
void inputSaveRequest(void (*done)(void*, bool saved), void* data);

// Another start of the program asked this one to come forward
// (WinClaimInstance): its first main window comes up with the keyboard, or
// the modal window that blocks it.
void inputComeForward();

// The window manager activated or deactivated a top-level window.
void inputActivate(HWND topLevel, bool active);

// The user (or the window manager) moved or sized a top-level window: its
// new outer rectangle on the desktop.  WM_MOVE and WM_SIZE follow.
void inputWindowMoved(HWND topLevel, LONG x, LONG y);
void inputWindowResized(HWND topLevel, LONG cx, LONG cy);

// File dialogs shown by the backend (WindowBackend::showFileDialog): the
// user's answer.  fullName is the chosen fully qualified name, UTF-8 bytes as
// the file system has them.  The core never cuts a name: one longer than the
// request's maxPathBytes ends the dialog as cancelled, so the backend refuses
// such a name itself, with a message, and keeps its dialog open.
void inputFileDialogDone(HWND dialog, bool ok, std::string_view fullName);

// The help viewer: a link to another panel of the same instance was
// followed, or the user closed the viewer.
void inputHelpLink(HWND helpInstance, USHORT panelId);
void inputHelpClosed(HWND helpInstance);

}  // namespace platform
