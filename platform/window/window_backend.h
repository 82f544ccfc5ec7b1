// The interface between the window core and whatever shows its windows.
// The core owns every window, message, timer and every behaviour a user can
// see (what a key does in an entry field, in a dialog or in a menu); a
// backend only shows what the core holds, on a display or on nothing at all,
// keeps the clock and reports what the user does through
// platform/window/window_input.h.  The backend is chosen by what is linked:
// each backend library defines platform::windowBackend().
//
// A backend reads windows through platform/window/window_view.h, never the
// core's own state.  The core calls a backend only from the program's thread,
// and never from inside a backend callback except where said below
// (paintWindowNow).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/api/os2_types.h"

namespace platform {

// Sizes the core lays windows out with, in pels.  Dialog units are a quarter
// of the average character width across and an eighth of the character
// height up.  A backend on a scaled screen gives scaled sizes here.
//
// Frames: a frame's position and size (WinSetWindowPos, WinQueryWindowPos)
// are its outer rectangle on the desktop, origin lower left, title bar and
// border included.  titleBarHeight and the border widths are the decorations
// around the frame's interior: on a desktop whose window manager draws the
// title bar and border, the backend gives the window manager's sizes, puts
// the interior (menu bar and client) in its own top-level window, and asks
// the window manager to place the decorated window so that its outer edges
// are the frame's rectangle.  The core lays out the menu bar and the client
// inside the interior.
struct WindowMetrics {
  LONG averageCharWidth;
  LONG charHeight;
  LONG titleBarHeight;
  LONG menuBarHeight;
  LONG thinBorder;    // FCF_BORDER
  LONG dialogBorder;  // FCF_DLGBORDER, FS_DLGBORDER
  LONG sizeBorder;    // FCF_SIZEBORDER
};

// What changed about a window; the backend reads the new state through
// platform/window/window_view.h.
enum class WindowChange : uint8_t {
  Text,        // the window text
  Geometry,    // position or size
  Visibility,  // the window's own WS_VISIBLE, whatever its parent's
  ZOrder,      // raised (SWP_ZORDER): a top-level window and what it owns
  State,       // check state, cursor, selection, scroll, spin value, default
  Menu,        // items, texts, attributes, menu mode (open submenus, highlight)
  Enabled,     // WS_DISABLED
};

// Colours reach the backend resolved, as 0x00RRGGBB.
using RgbColor = ULONG;

// A file dialog as the user sees it.  The core hands it to the backend and
// runs its own nested loop until the backend answers through
// inputFileDialogDone; timers and painting go on meanwhile.
struct FileDialogRequest {
  HWND owner = 0;       // the top-level window the dialog blocks (0: none)
  bool save = false;    // FDS_SAVEAS_DIALOG: asks before replacing a file
  std::string title;    // pszTitle, or "" for the platform's own
  std::string initial;  // szFullFile on entry: a name or a pattern such as "*.QP"
  size_t maxPathBytes;  // the longest fully qualified name the caller can take
};

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Opens the display; false when there is none (WinInitialize then fails).
  // A backend that cannot open its display writes one line on standard error
  // naming it.
  virtual bool open() { return true; }

  // The instance key of WinClaimInstance on this display, asked before
  // open (a backend may open its connection for it, and open then goes on
  // with that one): true when this program is the one that runs, or when
  // there is no display to ask; false when another holds the key and was
  // asked to come forward.  A backend whose display nobody else shares has
  // nothing to ask.  Once claimed, a request from another start reaches the
  // core through inputComeForward.
  virtual bool claimInstance(const char* /*key*/) { return true; }
  // Brings a top-level to the top with the keyboard, for the request from
  // the desktop that inputComeForward reported (with that request's time,
  // where the backend has one), even when the core held it active all
  // along and nothing changed in the core.
  virtual void presentWindow(HWND topLevel) { activeChanged(topLevel); }

  // A window came into being.  Everything a backend needs to create its own
  // counterpart is known by then: kind, parent, owner, dialog flag, style,
  // id, text, geometry, icon and presentation parameters.  Called for every
  // window but the desktop and the object window, controls included, in
  // creation order (a parent before its children), also while the parent is
  // still hidden.
  virtual void windowCreated(HWND /*hwnd*/) {}
  // The window is about to go; its children have gone before it.
  virtual void windowDestroyed(HWND /*hwnd*/) {}
  virtual void windowChanged(HWND /*hwnd*/, WindowChange /*what*/) {}
  // The keyboard focus moved (0: no window has it), or a top-level window
  // became the active one (0: none, the window manager activated another
  // program's window).
  virtual void focusChanged(HWND /*hwnd*/) {}
  virtual void activeChanged(HWND /*topLevel*/) {}

  // Part of a window needs painting: a window of a registered class or a
  // dialog, which its procedure paints; built-in controls and frames are
  // drawn by the backend from their state and reported through
  // windowChanged.  A backend that returns true will call
  // paintWindowNow for it from its own drawing (soon); the core then does not
  // offer WM_PAINT for it through the queue.  false: the core delivers
  // WM_PAINT through the queue, as the headless backend wants.
  virtual bool windowInvalidated(HWND /*hwnd*/, const RECTL& /*rect*/) { return false; }

  // Drawing for WinFillRect and the other Gpi/Win drawing calls, in window
  // coordinates (origin lower left, exclusive right and top), clipped to the
  // rectangle being painted.  Only called while the window is being painted.
  virtual void fillRect(HWND /*hwnd*/, const RECTL& /*rect*/, RgbColor /*color*/) {}

  // The clipboard and the X primary selection.  setClipboardText offers
  // text (UTF-8) for pasting elsewhere; requestPaste asks for text to be
  // pasted into hwnd, which the backend delivers later through inputPaste.
  virtual void setClipboardText(bool /*primary*/, std::string_view /*utf8*/) {}
  virtual void requestPaste(HWND /*hwnd*/, bool /*primary*/) {}

  // The width in pels of text (UTF-8) in the window's font, for placing
  // the cursor and the selection of an entry field.  A backend with a
  // proportional font measures; the default counts characters.
  virtual LONG textWidth(HWND hwnd, std::string_view utf8);

  // The size of the monitor windows are placed on, which the program sees
  // as the screen (SV_CXSCREEN, SV_CYSCREEN, the desktop window's rectangle).
  virtual LONG placementMonitorWidth() = 0;
  virtual LONG placementMonitorHeight() = 0;
  // The monitor that shows the largest part of r (desktop coordinates),
  // else, where none shows any of it, the monitor new windows are placed on;
  // its rectangle in desktop coordinates.  The desktop's origin is the
  // lower-left corner of the monitor windows are placed on, and the screen's
  // size is that monitor's.  The default: one monitor, the whole screen.
  virtual RECTL monitorOf(const RECTL& r);
  virtual WindowMetrics metrics() = 0;

  // Milliseconds on the backend's clock.
  virtual uint64_t now() = 0;

  // Called when the core has nothing to deliver: feed user input into the
  // core, waiting at most until deadlineMs on the backend's clock (UINT64_MAX:
  // no timer is due).  Returns false when no input will ever come again.
  virtual bool waitForInput(uint64_t deadlineMs) = 0;

  virtual void beep(ULONG frequency, ULONG duration) = 0;

  // File dialogs.  true: the backend shows its own and will answer with
  // inputFileDialogDone(dialog, ...); false: the core builds its own from
  // controls.  dialog is the handle of the core's modal record for it.
  virtual bool showFileDialog(HWND /*dialog*/, const FileDialogRequest& /*request*/) { return false; }
  // The nested loop of the dialog ended otherwise (the program quits).
  virtual void closeFileDialog(HWND /*dialog*/) {}

  // Help: a panel of a help instance, for the help instance's window title,
  // shown for owner (the frame the instance is associated with).  Links in
  // the panel's text name other panels; the backend asks for them through
  // inputHelpLink and reports the viewer's close through inputHelpClosed.
  virtual void showHelpPanel(HWND /*helpInstance*/, HWND /*owner*/, const char* /*windowTitle*/,
                             USHORT /*panelId*/, const char* /*title*/, const char* /*text*/) {}
  virtual void closeHelpViewer(HWND /*helpInstance*/) {}
};

// Defined by the linked backend.
WindowBackend& windowBackend();

// Paints a window now: sends WM_PAINT to it with clip as its update
// rectangle (window coordinates), and validates it.  For a backend's own
// drawing call; the drawing reaches the backend through fillRect before this
// returns.
void paintWindowNow(HWND hwnd, const RECTL& clip);

// Writes BEL to the controlling terminal, if the process has one: a beep for
// a backend that has no better one.
void ringTerminalBell();

}  // namespace platform
