// The X input focus follows the core's: the top-level holding the core's
// focus window gets it, and the backend's own windows (the file chooser, the
// help viewer) while they are open, each once it is mapped.
#define FL_INTERNALS 1
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include "platform/backends/fltk/fltk_internal.h"

// FLTK's record of the window X last gave the focus, which its headers do
// not declare: set before a focus of our own, it keeps FLTK from asking the
// window manager for a focus the window has already.
extern Fl_Window* fl_xfocus;

namespace platform::fltk {

namespace {

HWND gPendingFocus = 0;
// The backend's own window waiting to be mapped for the focus.  It can go
// before it is mapped (the help viewer closed with its instance, the file
// chooser with its dialog): FLTK's watch sets the pointer to null when the
// window is deleted, so it never outlives the window.
Fl_Widget* gPendingOwnFocus = nullptr;

void forgetPendingOwnFocus() {
  if (gPendingOwnFocus) Fl::release_widget_pointer(gPendingOwnFocus);
  gPendingOwnFocus = nullptr;
}

void giveXFocus(::Window xid) {
  if (gWindowManager)
    Fl_X::activate_window(xid);
  else
    XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
  XFlush(fl_display);
}

}  // namespace

// X refuses the focus to a window that is not mapped yet: it is given once
// the window has been drawn.
void giveFocusWhenMapped() {
  if (Fl_Window* w = gPendingOwnFocus ? gPendingOwnFocus->as_window() : nullptr) {
    XWindowAttributes a;
    if (!w->shown()) {
      forgetPendingOwnFocus();
    } else if (XGetWindowAttributes(fl_display, fl_xid(w), &a) && a.map_state == IsViewable) {
      forgetPendingOwnFocus();
      giveXFocus(fl_xid(w));
    }
  }
  if (gPendingFocus == 0 || fileChooserOpen()) return;
  TopWindow* top = topWindowOf(gPendingFocus);
  if (top == nullptr) {
    gPendingFocus = 0;
    return;
  }
  if (!top->shown() || !top->everDrawn) return;
  gPendingFocus = 0;
  XWindowAttributes a;
  if (XGetWindowAttributes(fl_display, fl_xid(top), &a) && a.map_state == IsViewable) giveXFocus(fl_xid(top));
}

void forgetFocusOf(HWND hwnd) {
  if (gPendingFocus == hwnd) gPendingFocus = 0;
}

// The keyboard focus on the desktop follows the core's: the top-level that
// holds the focus window gets the X input focus.
void FltkBackend::focusChanged(HWND hwnd) {
  for (auto& [h, t] : gTops) t->redraw();
  const core::Window* top = hwnd ? topRecord(hwnd) : nullptr;
  if (top && topWindowOf(top->handle)) {
    gPendingFocus = top->handle;
    giveFocusWhenMapped();
  }
}

void FltkBackend::activeChanged(HWND topLevel) {
  if (topLevel == 0) return;
  gPendingFocus = topLevel;
  giveFocusWhenMapped();
}

void focusWhenMapped(Fl_Window* window) {
  forgetPendingOwnFocus();
  gPendingOwnFocus = window;
  if (gPendingOwnFocus) Fl::watch_widget_pointer(gPendingOwnFocus);
}

namespace {

// X can give a top-level the keyboard without FLTK hearing of it first (a
// focus that follows the pointer sends the keys to the window under it, a
// window manager may never focus a window): FLTK would then hand the keys to
// the window it believes has the focus, or to none.  A key delivered to a
// top-level makes it FLTK's focus before FLTK dispatches the key, and the
// core's active window.
int followKeyboard(void* event, void*) {
  auto* e = static_cast<XEvent*>(event);
  if ((e->type != KeyPress && e->type != KeyRelease) || Fl::grab() || Fl::modal()) return 0;
  for (auto& [hwnd, top] : gTops) {
    if (!top->shown() || fl_xid(top.get()) != e->xkey.window) continue;
    if (fl_xfocus != top.get()) {
      // Set first, so that FLTK does not ask the window manager for it.
      fl_xfocus = top.get();
      top->take_focus();
    }
    break;
  }
  return 0;
}

}  // namespace

void watchKeyboardFocus() {
  Fl::add_system_handler(followKeyboard, nullptr);
}

void focusCoreWindow() {
  HWND focus = view::focusWindow();
  const core::Window* top = focus ? topRecord(focus) : nullptr;
  if (top == nullptr) top = view::activeWindow() ? view::window(view::activeWindow()) : nullptr;
  if (top) gPendingFocus = top->handle;
}

}  // namespace platform::fltk
