// What the desktop backend's files share and nothing outside them sees: the
// backend object, whose members are defined in the file of their concern,
// and the state those files keep together.
//   fltk_display.cpp    the display, its atoms, resolution and metrics, the beep
//   fltk_fonts.cpp      fonts and text widths
//   fltk_frames.cpp     the core's top-levels as X top-levels, their geometry
//                       and the window manager's decorations
//   fltk_input.cpp      keys and the mouse to the core
//   fltk_menu.cpp       the pull-downs of menu mode
//   fltk_focus.cpp      the X input focus following the core's
//   fltk_selection.cpp  the clipboard, the primary selection and pastes
//   fltk_wait.cpp       the clock and the wait for the next event
//   fltk_raise.cpp      raising a top-level with the windows it owns
//   fltk_startup.cpp    startup notification for the programs started
//   fltk_instance.cpp   one running program per display and settings
//   fltk_backend.cpp    the backend object, and the file dialog and help
//                       viewer handed on to fltk_dialogs.cpp
#pragma once

#include <FL/Fl_RGB_Image.H>
#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backends/fltk/fltk_backend.h"

namespace platform::fltk {

class FltkBackend final : public WindowBackend {
 public:
  bool open() override;
  bool claimInstance(const char* key) override;
  void presentWindow(HWND topLevel) override;
  void windowCreated(HWND hwnd) override;
  void windowDestroyed(HWND hwnd) override;
  void windowChanged(HWND hwnd, WindowChange what) override;
  void focusChanged(HWND hwnd) override;
  void activeChanged(HWND topLevel) override;
  bool windowInvalidated(HWND hwnd, const RECTL&) override;
  void fillRect(HWND hwnd, const RECTL& rect, RgbColor color) override;
  void setClipboardText(bool primary, std::string_view utf8) override;
  void requestPaste(HWND hwnd, bool primary) override;
  LONG textWidth(HWND hwnd, std::string_view text) override;
  LONG placementMonitorWidth() override;
  LONG placementMonitorHeight() override;
  RECTL monitorOf(const RECTL& r) override;
  WindowMetrics metrics() override;
  uint64_t now() override;
  bool waitForInput(uint64_t deadlineMs) override;
  void beep(ULONG frequency, ULONG duration) override;
  bool showFileDialog(HWND dialog, const FileDialogRequest& request) override;
  void closeFileDialog(HWND dialog) override;
  void showHelpPanel(HWND helpInstance, HWND owner, const char* windowTitle, USHORT panelId,
                     const char* title, const char* text) override;
  void closeHelpViewer(HWND helpInstance) override;
};

// The display (fltk_display.cpp).
extern double gScale;
extern bool gWindowManager;
// The window manager reports each window's decorations (_NET_FRAME_EXTENTS).
extern bool gWindowManagerGivesExtents;
extern WindowMetrics gMetrics;
// A rectangle of the X screen: origin top left, y down.
struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};
// The monitors, and the one windows are placed on, whose lower-left corner
// is the origin of the core's coordinates.
extern std::vector<ScreenRect> gMonitors;
extern ScreenRect gPlacementMonitor;

// Top-levels (fltk_frames.cpp).
extern std::map<HWND, std::unique_ptr<TopWindow>> gTops;
extern std::map<HWND, std::unique_ptr<Fl_RGB_Image>> gIcons;
// The top-level record a window lies in.
const core::Window* topRecord(HWND hwnd);
bool isTopLevel(const core::Window& w);
void redrawTopOf(HWND hwnd);
// Follows the window manager's _NET_FRAME_EXTENTS of our top-levels.
void watchFrameExtents();
// A window's _NET_FRAME_EXTENTS, when the window manager has set them, each
// within the screen's size.
bool readFrameExtents(::Window xid, Decorations& d);
// A top-level's X position and size, from numbers that may be out of any
// range, kept to what the server takes and the screen can show.
void fitForServer(long long x, long long y, long long w, long long h, int& outX, int& outY, int& outW,
                  int& outH);

// Fonts (fltk_fonts.cpp): the average character width of the font fl_font
// chose last, remembered from an earlier start when it can be.
LONG averageCharWidthOfCurrentFont();
// Fontconfig's own start (its configuration and font caches read), begun on
// a thread of its own so that it runs while the program connects, claims its
// instance and asks the window manager; each call after the first does
// nothing.  awaitFontSetUp waits for it to end, and comes before anything
// that may reach fontconfig.
void beginFontSetUp();
void awaitFontSetUp();

// Pull-downs (fltk_menu.cpp).
extern std::vector<std::unique_ptr<PullDown>> gPullDowns;
void syncPullDowns(bool redraw);

// Focus (fltk_focus.cpp).
void giveFocusWhenMapped();
void forgetFocusOf(HWND hwnd);
// Makes a top-level that X delivers a key to FLTK's focus.
void watchKeyboardFocus();

// Pastes (fltk_selection.cpp): the text another program offered, to the
// window that asked for it.
void deliverPaste();
void forgetPasteTarget(HWND hwnd);

// The session manager, where the desktop has one (fltk_session_client.cpp):
// its connection is watched from the first wait on.
void connectSessionManager();

// The toolkit's windows go before the core whose records they read
// (fltk_backend.cpp): installed once the display is open.
void destroyToolkitWindowsAtExit();

// A top-level window has been drawn: from then on the wait (fltk_wait.cpp)
// gives idle time to the session service's work.
void noteWindowDrawn();

// Raise (fltk_raise.cpp).
void raiseWithOwned(HWND hwnd);

// The desktop tests' record of the texts drawn (fltk_text_log.cpp), kept
// only when TARVO_TEXT_LOG names a file: each run of text with its box, clip
// and window; where a window is drawn whole anew; and each text the core
// asked the window being drawn to show.
void startTextLogWhenAsked();
void logWindowDrawn();
void logTextAsked(std::string_view text);

// Startup notification (fltk_startup.cpp): installs the session manager's
// notifier and notes the time of each key press and click.
void startStartupNotification();
// The display connection WinClaimInstance opened (fltk_instance.cpp), for
// open to go on with; null when there is none.
Display* takeEarlyDisplay();
// Asks the server at once for every atom start-up needs, and for EXTRA
// (when not null), which Xlib then answers from its cache.
void internAtomsAtOnce(Display* display, const char* extra);

// Ends a sequence that is not ours to watch ("remove:"): the one this start
// was launched with, when it shows no window.
void endStartupSequence(Display* display, const std::string& id);

// The first top-level, about to map, carries the sequence this start was
// launched with (a usable DESKTOP_STARTUP_ID); its "remove:" goes once the
// window has mapped.  Later calls change nothing.
void markOwnStartup(::Window xid);

}  // namespace platform::fltk
