// The core's top-level windows as X top-levels: made, shown, placed and
// sized from the core's frame rectangle, with the window manager's
// decorations and the hints for what it may offer; the boxes of the core's
// windows inside them.
#define FL_INTERNALS 1
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

#include "platform/backends/fltk/fltk_internal.h"
#include "platform/text/code_page_text.h"
#include "platform/window/bitmap_array.h"
#include "platform/window/window_input.h"

namespace platform::fltk {

std::map<HWND, std::unique_ptr<TopWindow>> gTops;
std::map<HWND, std::unique_ptr<Fl_RGB_Image>> gIcons;

const core::Window* topRecord(HWND hwnd) {
  const core::Window* w = view::window(hwnd);
  while (w && w->parent != HWND_DESKTOP) w = view::window(w->parent);
  return w;
}

bool isTopLevel(const core::Window& w) {
  return w.parent == HWND_DESKTOP && w.kind == core::WindowKind::Frame;
}

void redrawTopOf(HWND hwnd) {
  const core::Window* t = topRecord(hwnd);
  if (t == nullptr) return;
  if (TopWindow* top = topWindowOf(t->handle)) top->redraw();
}

namespace {

// The decorations the window manager reports it drew around a top-level
// (_NET_FRAME_EXTENTS), once it has.
std::map<HWND, Decorations> gExtents;

}  // namespace

bool readFrameExtents(::Window xid, Decorations& d) {
  Atom extents = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool ok = XGetWindowProperty(fl_display, xid, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data && format == 32 && count == 4;
  if (ok) {
    auto* v = reinterpret_cast<long*>(data);
    d = Decorations{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
  }
  if (data) XFree(data);
  return ok;
}

namespace {

// The frame's outer rectangle turned into the X position and size of the
// interior window.  FLTK asks for static gravity, so the interior goes where
// it is asked to be, with the decorations around it: on a bare server
// nothing draws them, and the interior sits where a decorated window's would.
// Once the window manager has told its decorations, the interior is the
// frame less those, so that the decorated window is the frame's rectangle.
// The core's origin is the lower-left corner of the desktop's monitor.
void placement(const core::Window& f, int& x, int& y, int& w, int& h) {
  Decorations d = decorationsOf(f);
  w = std::max(1, int(f.cx) - d.left - d.right);
  h = std::max(1, int(f.cy) - d.top - d.bottom);
  x = gDesktop.x + int(f.x) + d.left;
  y = gDesktop.y + gDesktop.h - int(f.y + f.cy) + d.top;
}

void setIcon(TopWindow& top, const core::Window& f) {
  std::vector<BYTE> bytes = view::iconBytes(f.handle);
  if (bytes.empty()) return;
  DecodedImage image;
  if (decodeBitmapArray(bytes.data(), bytes.size(), image) != BitmapArrayResult::Ok) return;
  auto* pels = new uchar[image.rgba.size()];
  std::memcpy(pels, image.rgba.data(), image.rgba.size());
  auto rgb = std::make_unique<Fl_RGB_Image>(pels, int(image.width), int(image.height), 4);
  rgb->alloc_array = 1;
  top.icon(rgb.get());
  gIcons[f.handle] = std::move(rgb);
}

// The window manager's close button becomes the system menu's Close.
void closeCallback(Fl_Widget* w, void*) {
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  inputCloseRequest(static_cast<TopWindow*>(w)->hwnd());
}

void setWindowManagerHints(TopWindow& top, const core::Window& f);

void placeTop(TopWindow& top, const core::Window& f, int x, int y, int w, int h) {
  top.place(x, y, w, h);
  // A thin border or a dialog border cannot be dragged: a fixed size, which
  // also tells the window manager to offer no maximise button.
  if (!(f.frameFlags & FCF_SIZEBORDER)) top.size_range(w, h, w, h);
  // FLTK writes its own Motif hints with the size range: ours go over them.
  if (top.shown()) setWindowManagerHints(top, f);
}

void applyGeometry(TopWindow& top, const core::Window& f) {
  int x, y, w, h;
  placement(f, x, y, w, h);
  placeTop(top, f, x, y, w, h);
}

void createTop(const core::Window& f) {
  int x, y, w, h;
  placement(f, x, y, w, h);
  auto top = std::make_unique<TopWindow>(f.handle, x, y, w, h);
  top->end();
  top->copy_label(utf8TextOf(f.text).c_str());
  top->xclass("tarvo");
  top->callback(closeCallback);
  if (!(f.frameFlags & FCF_SIZEBORDER)) top->size_range(w, h, w, h);
  if (f.owner && f.owner != HWND_DESKTOP) top->set_non_modal();
  setIcon(*top, f);
  gTops[f.handle] = std::move(top);
}

// What the window manager may offer for a frame: moving and closing always;
// minimising with FCF_MINBUTTON, maximising with FCF_MAXBUTTON, sizing with
// FCF_SIZEBORDER (Motif hints, which most window managers honour).
void setWindowManagerHints(TopWindow& top, const core::Window& f) {
  enum : unsigned long {
    kFunctions = 1,
    kDecorations = 2,
    kFuncResize = 2,
    kFuncMove = 4,
    kFuncMinimize = 8,
    kFuncMaximize = 16,
    kFuncClose = 32,
    kDecoBorder = 2,
    kDecoResize = 4,
    kDecoTitle = 8,
    kDecoMenu = 16,
    kDecoMinimize = 32,
    kDecoMaximize = 64,
  };
  unsigned long functions = kFuncMove | kFuncClose, decorations = kDecoBorder;
  if (f.frameFlags & (FCF_TITLEBAR | FCF_SYSMENU)) decorations |= kDecoTitle;
  if (f.frameFlags & FCF_SYSMENU) decorations |= kDecoMenu;
  if (f.frameFlags & FCF_MINBUTTON) {
    functions |= kFuncMinimize;
    decorations |= kDecoMinimize;
  }
  if (f.frameFlags & FCF_MAXBUTTON) {
    functions |= kFuncMaximize;
    decorations |= kDecoMaximize;
  }
  if (f.frameFlags & FCF_SIZEBORDER) {
    functions |= kFuncResize;
    decorations |= kDecoResize;
  }
  long hints[5] = {long(kFunctions | kDecorations), long(functions), long(decorations), 0, 0};
  Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(fl_display, fl_xid(&top), motif, motif, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
}

void showTop(HWND hwnd) {
  TopWindow* top = topWindowOf(hwnd);
  const core::Window* w = view::window(hwnd);
  if (top == nullptr || w == nullptr || top->shown()) return;
  // The icon may have been given after the window was created.
  if (!gIcons.count(hwnd)) setIcon(*top, *w);
  top->show();
  setWindowManagerHints(*top, *w);
  if (w->owner && w->owner != HWND_DESKTOP) makeTransientFor(*top, w->owner);
}

}  // namespace

void watchFrameExtents() {
  Fl::add_system_handler(
      [](void* event, void*) -> int {
        auto* e = static_cast<XEvent*>(event);
        if (e->type != PropertyNotify ||
            e->xproperty.atom != XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False))
          return 0;
        for (auto& [hwnd, top] : gTops) {
          Decorations d;
          if (!top->shown() || fl_xid(top.get()) != e->xproperty.window ||
              !readFrameExtents(e->xproperty.window, d))
            continue;
          const core::Window* w = view::window(hwnd);
          if (w == nullptr) continue;
          // The frame stays where it is now, which may be where the user
          // has just moved it; only its interior takes the new decorations.
          Decorations old = decorationsOf(*w);
          int outerX = top->x() - old.left, outerY = top->y() - old.top;
          gExtents[hwnd] = d;
          placeTop(*top, *w, outerX + d.left, outerY + d.top, std::max(1, int(w->cx) - d.left - d.right),
                   std::max(1, int(w->cy) - d.top - d.bottom));
        }
        return 0;
      },
      nullptr);
}

void FltkBackend::windowCreated(HWND hwnd) {
  const core::Window* w = view::window(hwnd);
  if (w && isTopLevel(*w)) {
    createTop(*w);
    if (w->style & WS_VISIBLE) showTop(hwnd);
  } else {
    redrawTopOf(hwnd);
  }
}

void FltkBackend::windowDestroyed(HWND hwnd) {
  forgetBitmap(hwnd);
  auto it = gTops.find(hwnd);
  if (it != gTops.end()) {
    it->second->hide();
    gTops.erase(it);
    gIcons.erase(hwnd);
    gExtents.erase(hwnd);
    forgetFocusOf(hwnd);
    syncPullDowns(true);
  } else {
    redrawTopOf(hwnd);
  }
  forgetPasteTarget(hwnd);
}

void FltkBackend::windowChanged(HWND hwnd, WindowChange what) {
  const core::Window* w = view::window(hwnd);
  if (w == nullptr) return;
  TopWindow* top = isTopLevel(*w) ? topWindowOf(hwnd) : nullptr;
  if (top == nullptr) {
    if (what == WindowChange::Menu) syncPullDowns(true);
    redrawTopOf(hwnd);
    return;
  }
  switch (what) {
    case WindowChange::Text:
      top->copy_label(utf8TextOf(w->text).c_str());
      break;
    case WindowChange::Geometry:
      applyGeometry(*top, *w);
      break;
    case WindowChange::Visibility:
      if (w->style & WS_VISIBLE)
        showTop(hwnd);
      else
        top->hide();
      break;
    case WindowChange::ZOrder:
      raiseWithOwned(hwnd);
      break;
    default:
      break;
  }
  top->redraw();
}

bool FltkBackend::windowInvalidated(HWND hwnd, const RECTL&) {
  redrawTopOf(hwnd);
  return true;
}

Decorations decorationsOf(const core::Window& f) {
  auto it = gExtents.find(f.handle);
  if (it != gExtents.end()) return it->second;
  const core::FrameDecorations fd = view::frameDecorations(f.handle);
  const int border = int(fd.border);
  return Decorations{border, border, border + int(fd.titleBar), border};
}

Box menuBarBox(const core::Window& f) {
  if (!f.menu) return Box{};
  Decorations d = decorationsOf(f);
  return Box{0, 0, std::max(0, int(f.cx) - d.left - d.right), int(gMetrics.menuBarHeight)};
}

Box boxOf(HWND hwnd) {
  const core::Window* w = view::window(hwnd);
  if (w == nullptr) return Box{};
  LONG ax = 0, ay = 0;
  const core::Window* c = w;
  while (c && c->parent != HWND_DESKTOP) {
    ax += c->x;
    ay += c->y;
    c = view::window(c->parent);
  }
  if (c == nullptr) return Box{};
  if (c == w) return Box{0, 0, int(w->cx), int(w->cy)};
  Decorations d = decorationsOf(*c);
  return Box{int(ax) - d.left, int(c->cy - d.top - ay - w->cy), int(w->cx), int(w->cy)};
}

TopWindow* topWindowOf(HWND hwnd) {
  auto it = gTops.find(hwnd);
  return it == gTops.end() ? nullptr : it->second.get();
}

void makeTransientFor(Fl_Window& window, HWND owner) {
  const core::Window* o = topRecord(owner);
  TopWindow* ot = o ? topWindowOf(o->handle) : nullptr;
  if (!window.shown()) return;
  if (ot && ot->shown()) XSetTransientForHint(fl_display, fl_xid(&window), fl_xid(ot));
  Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
  Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(fl_display, fl_xid(&window), type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dialog), 1);
}

TopWindow::TopWindow(HWND hwnd, int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h), hwnd_(hwnd) {
  if (const core::Window* f = view::window(hwnd)) {
    toldX_ = f->x;
    toldY_ = f->y;
  }
}

void TopWindow::place(int x, int y, int w, int h) {
  placing_ = true;
  resize(x, y, w, h);
  placing_ = false;
}

// FLTK resizes the window to where the window manager says it is: a move by
// the user (or the window manager) is the frame's new position, which the
// core learns (WM_MOVE), so that what it places by the frame goes where the
// frame is now.
//
// What counts is the last position the core was told or asked for: a move
// reported is only delivered later, and a window manager may report a place
// on the way (the window reparented, not yet placed) and then the right one.
void TopWindow::resize(int x, int y, int w, int h) {
  Fl_Double_Window::resize(x, y, w, h);
  const core::Window* f = view::window(hwnd_);
  if (f == nullptr) return;
  Decorations d = decorationsOf(*f);
  LONG coreX = x - d.left - gDesktop.x;
  LONG coreY = gDesktop.y + gDesktop.h - (y - d.top) - f->cy;
  bool told = coreX == toldX_ && coreY == toldY_;
  toldX_ = coreX;
  toldY_ = coreY;
  if (placing_ || !shown() || told) return;
  inputWindowMoved(hwnd_, coreX, coreY);
}

void TopWindow::draw() {
  everDrawn = true;
  drawTopLevel(*this);
}

}  // namespace platform::fltk
