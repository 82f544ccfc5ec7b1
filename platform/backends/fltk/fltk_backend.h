// The desktop backend's own declarations, shared by its files.  Each core
// top-level window (frame, dialog, message box) is one X top-level, an FLTK
// window that draws the core's menu bar, client and controls itself from the
// core's records and reports what the user does through window_input.h.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Window.H>

#include <map>
#include <string>
#include <vector>

#include "platform/window/window_backend.h"
#include "platform/window/window_view.h"

namespace platform::fltk {

// The screen's scale: 1.0 at 96 dpi.
double scale();
inline int scaled(double pels) {
  return static_cast<int>(pels * scale() + 0.5);
}

// Fonts: the system font, and a face for a window's PP_FONTNAMESIZE.
struct FontChoice {
  int face;  // Fl_Font
  int size;  // pels
};
FontChoice systemFont();
FontChoice fontOf(HWND hwnd);

// Decorations the window manager adds around a top-level's interior: what it
// reported for the window, else what the core reckons with.
struct Decorations {
  int left = 0, right = 0, top = 0, bottom = 0;
};
Decorations decorationsOf(const core::Window& frame);

// The rectangle of the menu bar band in a frame's interior, FLTK coordinates
// (top-left origin) of its top-level; h 0 when the frame has no menu bar.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
Box menuBarBox(const core::Window& frame);

// A core window's box in its top-level's FLTK coordinates.
Box boxOf(HWND hwnd);

class TopWindow : public Fl_Double_Window {
 public:
  TopWindow(HWND hwnd, int x, int y, int w, int h);
  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;
  // Moves and sizes the window as the core asks.
  void place(int x, int y, int w, int h);
  // The window manager moved the frame it put this window in, to where this
  // window is now on the screen (X coordinates), without telling the window.
  void frameMoved(int x, int y);
  HWND hwnd() const { return hwnd_; }
  // The frame's position (core coordinates) as the core last had it from
  // here: asked for, or reported as a move.
  LONG frameX() const { return toldX_; }
  LONG frameY() const { return toldY_; }
  // Shown where the window manager will report its decorations, which it
  // has not yet: until it does, where it puts the window is only the way to
  // its frame, and nothing is reported.
  void awaitExtents(bool awaiting) { awaitingExtents_ = awaiting; }
  // The decorations are reported, changed from the guess or not: unchanged,
  // the window is where the window manager put it, which the core learns.
  void extentsKnown(bool changed);
  bool everDrawn = false;

 private:
  HWND hwnd_;
  bool placing_ = false;
  int askedW_, askedH_;         // the interior's size last asked for
  LONG toldX_ = 0, toldY_ = 0;  // the position the core last had from here
  HWND pressed_ = 0;            // the window a mouse button went down on
  bool awaitingExtents_ = false;
  bool held_ = false;  // a position was kept back while awaiting: heldX_, heldY_
  int heldX_ = 0, heldY_ = 0;
  // Tells the core of the frame's position when the window is at x, y.
  void reportPosition(int x, int y);
};

// A pull-down of a frame's menu in menu mode: one per open submenu.
class PullDown : public Fl_Menu_Window {
 public:
  PullDown(HWND frame, USHORT submenuId, int x, int y, int w, int h);
  void draw() override;
  int handle(int event) override;
  HWND frame() const { return frame_; }
  USHORT submenuId() const { return submenuId_; }
  // The item under a point of this window, 0 for none or a separator.
  USHORT itemAt(int y) const;

 private:
  HWND frame_;
  USHORT submenuId_;
};

// Drawing, in fltk_paint.cpp.
void drawTopLevel(TopWindow& top);
void drawPullDown(const PullDown& pd);
// The size of a pull-down listing these items.
void pullDownSize(const std::vector<core::MenuItem>& items, int& w, int& h);
int pullDownItemHeight();
// The bar items' boxes, in the frame's FLTK coordinates.
std::vector<std::pair<USHORT, Box>> menuBarItems(const core::Window& frame);
const std::vector<core::MenuItem>* menuItemsOf(HWND frame);
const core::MenuItem* findItem(const std::vector<core::MenuItem>& items, USHORT id);
// Where the window under a point of a top-level is: the deepest visible
// control or client.
HWND windowAt(HWND topLevel, int x, int y);
// The width of a spin button's arrows.
int spinArrowWidth(const Box& b);
// Lets go of the image a bitmap control was drawn with, when it goes.
void forgetBitmap(HWND hwnd);

// Keys, in fltk_input.cpp: an FLTK key event to the core.
void reportKey(int event);

// FLTK's options, which only its own widgets ask for: read before the first
// of them is made, in fltk_display.cpp.
void readToolkitOptions();

// File dialog and help viewer, in fltk_dialogs.cpp.
bool showFileChooser(HWND dialog, const FileDialogRequest& request);
void closeFileChooser(HWND dialog);
void pollFileChooser();
// While the file chooser is open it keeps the focus from the core's windows.
bool fileChooserOpen();
void showHelp(HWND instance, HWND owner, const char* windowTitle, USHORT panelId, const char* title,
              const char* text);
void closeHelp(HWND instance);
// Lets go of the file chooser and every help viewer, at the program's end.
void closeToolkitDialogs();
// Raises the file chooser, its question and the help viewer where the
// top-level they belong to is hwnd, so that a raise of that window keeps them
// above it.
void raiseDialogsOf(HWND hwnd);

// The X window of a core top-level, for the dialogs to be transient for.
TopWindow* topWindowOf(HWND hwnd);
void makeTransientFor(Fl_Window& window, HWND owner);

// The X input focus for a window of the backend's own (file chooser, help
// viewer), given once it is mapped; and back to the top-level that holds the
// core's focus when such a window closes.
void focusWhenMapped(Fl_Window* window);
void focusCoreWindow();

// The monitor windows are placed on (the primary one, else the pointer's):
// its width, and where a window of this size is centred on it, in X
// coordinates, in fltk_display.cpp.
int placementMonitorWidth();
int centredOnPlacementMonitorX(int w);
int centredOnPlacementMonitorY(int h);

// RGB 0x00RRGGBB to an FLTK colour.
unsigned rgbColor(RgbColor c);

}  // namespace platform::fltk
