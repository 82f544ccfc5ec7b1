// Raising a top-level: the windows it owns, and the file chooser, its
// question and the help viewer where they belong to it, stay above it.
#define FL_INTERNALS 1
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include "platform/backends/fltk/fltk_internal.h"

namespace platform::fltk {

void raiseWithOwned(HWND hwnd) {
  TopWindow* top = topWindowOf(hwnd);
  if (top == nullptr || !top->shown()) return;
  XRaiseWindow(fl_display, fl_xid(top));
  // Windows it owns stay above it.
  for (auto& [h, t] : gTops) {
    const core::Window* w = view::window(h);
    if (w && w->owner && topRecord(w->owner) && topRecord(w->owner)->handle == hwnd && t->shown())
      XRaiseWindow(fl_display, fl_xid(t.get()));
  }
  raiseDialogsOf(hwnd);
  XFlush(fl_display);
}

}  // namespace platform::fltk
