// The core's top-level windows as X top-levels: made, shown, placed and
// sized from the core's frame rectangle, with the window manager's
// decorations and the hints for what it may offer; the boxes of the core's
// windows inside them.
#define FL_INTERNALS 1
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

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

// The numbers come from another client, which may be broken or hostile: each
// is an unsigned 32-bit value, kept within the screen's size, so that no sum
// of them overflows and no border is wider than the screen.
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
    auto* v = reinterpret_cast<unsigned long*>(data);
    const long long across = DisplayWidth(fl_display, fl_screen), down = DisplayHeight(fl_display, fl_screen);
    auto within = [](unsigned long value, long long limit) {
      return int(std::min<long long>(value & 0xFFFFFFFFUL, std::max(0LL, limit)));
    };
    d = Decorations{within(v[0], across), within(v[1], across), within(v[2], down), within(v[3], down)};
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
// The core's origin is the lower-left corner of the desktop's monitor; the
// frame's position is given apart, as the one the core last had from here
// may be newer than its record.
void placement(const core::Window& f, LONG frameX, LONG frameY, int& x, int& y, int& w, int& h) {
  Decorations d = decorationsOf(f);
  long long cx = f.cx, cy = f.cy;
  fitForServer(gPlacementMonitor.x + frameX + d.left,
               gPlacementMonitor.y + gPlacementMonitor.h - (frameY + cy) + d.top, cx - d.left - d.right,
               cy - d.top - d.bottom, x, y, w, h);
}

void placement(const core::Window& f, int& x, int& y, int& w, int& h) {
  placement(f, f.x, f.y, x, y, w, h);
}

// What was last written to the window manager for a top-level's X window,
// so that nothing is written again that has not changed: a window manager
// may answer every write (xfwm4 announces its frame extents again, which
// the extents handler would answer with another placement, endlessly).
struct Written {
  ::Window xid = 0;
  bool motifSet = false;
  long motif[5] = {};
  bool ownerSet = false;
  int fixedW = -1, fixedH = -1;
};
std::map<HWND, Written> gWritten;

// The record for the window's present X window: FLTK makes a new one at
// each show, with its own hints on it.
Written& writtenFor(TopWindow& top) {
  Written& w = gWritten[top.hwnd()];
  ::Window xid = top.shown() ? fl_xid(&top) : 0;
  if (w.xid != xid) {
    w.xid = xid;
    w.motifSet = w.ownerSet = false;
  }
  return w;
}

// A thin border or a dialog border cannot be dragged: a fixed size, which
// also tells the window manager to offer no maximise button.  FLTK writes
// the size hints and its own Motif hints whenever the range is set on a
// shown window: ours then go over them again.
void fixSize(TopWindow& top, const core::Window& f, int w, int h) {
  if (f.frameFlags & FCF_SIZEBORDER) return;
  Written& written = writtenFor(top);
  if (written.fixedW == w && written.fixedH == h) return;
  written.fixedW = w;
  written.fixedH = h;
  top.size_range(w, h, w, h);
  written.motifSet = false;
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

// Moves and sizes the window, and tells the window manager only what
// changed.
void placeTop(TopWindow& top, const core::Window& f, int x, int y, int w, int h) {
  top.place(x, y, w, h);
  fixSize(top, f, w, h);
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
  fixSize(*top, f, w, h);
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
  Written& written = writtenFor(top);
  if (written.motifSet && std::equal(hints, hints + 5, written.motif)) return;
  Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(fl_display, fl_xid(&top), motif, motif, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
  std::copy(hints, hints + 5, written.motif);
  written.motifSet = true;
}

// Everything the window manager reads when it first manages a top-level:
// what it may offer, the window it belongs to, and for the first, the
// startup sequence it ends.
void describeTop(TopWindow& top, const core::Window& f) {
  setWindowManagerHints(top, f);
  Written& written = writtenFor(top);
  if (!written.ownerSet && f.owner && f.owner != HWND_DESKTOP) makeTransientFor(top, f.owner);
  written.ownerSet = true;
  markOwnStartup(fl_xid(&top));
}

// The top-level being shown: FLTK makes its X window and maps it in one
// call, and the window manager reads the hints when it sees the map.
TopWindow* gShowing = nullptr;

void showTop(HWND hwnd) {
  TopWindow* top = topWindowOf(hwnd);
  const core::Window* w = view::window(hwnd);
  if (top == nullptr || w == nullptr || top->shown()) return;
  // The icon may have been given after the window was created.
  if (!gIcons.count(hwnd)) setIcon(*top, *w);
  // A window manager that reports decorations, laid out for guessed ones:
  // it may move the window on its way to the frame (fluxbox keeps the
  // frame where it made it for its first decorations, and moves the window
  // in it by a pel when it settles on others).  That is no move of the
  // frame: it goes where it was asked once the decorations are known.
  top->awaitExtents(gWindowManagerGivesExtents && !gExtents.count(hwnd));
  gShowing = top;
  top->show();
  gShowing = nullptr;
  // Written before the map; what was not (a window FLTK had made already)
  // follows it.
  describeTop(*top, *w);
}

}  // namespace

// FLTK makes a top-level's X window and maps it in one call: the hints go
// onto the window just before the map, the one moment between the two, so
// that the window manager reads ours when it sees the map.
namespace {

void describeTopBeingShown(Display* display, ::Window xid) {
  if (gShowing && display == fl_display && gShowing->shown() && fl_xid(gShowing) == xid)
    if (const core::Window* w = view::window(gShowing->hwnd())) describeTop(*gShowing, *w);
}

}  // namespace

#ifdef TARVO_HINTS_BEFORE_MAP
// FLTK linked in: the link wraps its XMapWindow.
extern "C" int __real_XMapWindow(Display* display, ::Window xid);
extern "C" int __wrap_XMapWindow(Display* display, ::Window xid) {
  describeTopBeingShown(display, xid);
  return __real_XMapWindow(display, xid);
}
#else
// FLTK as a shared library: its XMapWindow finds the program's first, which
// the link exports because a library it links asks for it, and which hands
// the call on to Xlib's.
extern "C" int XMapWindow(Display* display, ::Window xid) {
  using MapWindow = int (*)(Display*, ::Window);
  static auto* xlibs = reinterpret_cast<MapWindow>(dlsym(RTLD_NEXT, "XMapWindow"));
  describeTopBeingShown(display, xid);
  return xlibs ? xlibs(display, xid) : 0;
}
#endif

// X takes a window's position as a 16-bit signed number; its size the server
// holds a buffer for (a double-buffered window's), which it refuses with
// BadAlloc when it is too large.  A top-level is never larger than the
// screen, where nothing more of it could show.
void fitForServer(long long x, long long y, long long w, long long h, int& outX, int& outY, int& outW,
                  int& outH) {
  const long long across = std::max(1, DisplayWidth(fl_display, fl_screen)),
                  down = std::max(1, DisplayHeight(fl_display, fl_screen));
  outW = int(std::clamp(w, 1LL, across));
  outH = int(std::clamp(h, 1LL, down));
  outX = int(std::clamp(x, -32768LL, 32767LL - outW));
  outY = int(std::clamp(y, -32768LL, 32767LL - outH));
}

namespace {

bool sameDecorations(const Decorations& a, const Decorations& b) {
  return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

// The window manager's decorations for a top-level, as it reported them
// (perhaps again, or late, or from a client that is no window manager).
// Only a change places the frame again; decorations that would leave it no
// interior are not believed.
void frameExtentsReported(TopWindow& top, const core::Window& w, const Decorations& d) {
  Decorations old = decorationsOf(w);
  if (d.left + d.right >= w.cx || d.top + d.bottom >= w.cy) return;
  gExtents[w.handle] = d;
  const bool changed = !sameDecorations(d, old);
  top.extentsKnown(changed);
  if (!changed) return;
  // The frame stays where the core last had it from here, which may be
  // where the user has just moved it (or, the first time, where it was
  // asked to be); only its interior takes the new decorations.
  int x, y, cx, cy;
  placement(w, top.frameX(), top.frameY(), x, y, cx, cy);
  placeTop(top, w, x, y, cx, cy);
}

// The window manager's frame each shown top-level was put in: its moves are
// followed (TopWindow::frameMoved).
std::map<::Window, HWND> gFrames;

void forgetFrameOf(HWND hwnd) {
  std::erase_if(gFrames, [hwnd](const auto& frame) { return frame.second == hwnd; });
}

int watchFrameMoves(void* event, void*) {
  auto* e = static_cast<XEvent*>(event);
  if (e->type == ReparentNotify) {
    for (auto& [hwnd, top] : gTops) {
      if (!top->shown() || fl_xid(top.get()) != e->xreparent.window) continue;
      forgetFrameOf(hwnd);
      if (e->xreparent.parent != RootWindow(fl_display, fl_screen)) {
        gFrames[e->xreparent.parent] = hwnd;
        // The frame is the window manager's; its structure events come to
        // every client that asks.  One already gone costs a line from the
        // protocol error handler, nothing more.
        XSelectInput(fl_display, e->xreparent.parent, StructureNotifyMask);
      }
      break;
    }
  } else if (e->type == ConfigureNotify) {
    auto it = gFrames.find(e->xconfigure.window);
    TopWindow* top = it == gFrames.end() ? nullptr : topWindowOf(it->second);
    ::Window child;
    int x = 0, y = 0;
    if (top && top->shown() &&
        XTranslateCoordinates(fl_display, fl_xid(top), RootWindow(fl_display, fl_screen), 0, 0, &x, &y,
                              &child))
      top->frameMoved(x, y);
  }
  return 0;
}

}  // namespace

void watchFrameExtents() {
  Fl::add_system_handler(watchFrameMoves, nullptr);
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
          if (const core::Window* w = view::window(hwnd)) frameExtentsReported(*top, *w, d);
          break;
        }
        return 0;
      },
      nullptr);
}

namespace {

// A frame made visible before it has a size (the main window, which the
// program creates visible and places just after) is mapped once it has one.
// Mapped earlier, it would show as a speck at the desktop's corner, and a
// window manager that places a window only where it was mapped (weston's,
// which takes no later move of a managed window) keeps it there, mostly off
// the output.
bool hasSize(const core::Window& w) {
  return w.cx > 0 && w.cy > 0;
}

}  // namespace

void FltkBackend::windowCreated(HWND hwnd) {
  const core::Window* w = view::window(hwnd);
  if (w && isTopLevel(*w)) {
    createTop(*w);
    if ((w->style & WS_VISIBLE) && hasSize(*w)) showTop(hwnd);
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
    gWritten.erase(hwnd);
    forgetFrameOf(hwnd);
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
    case WindowChange::Text: {
      // FLTK writes the title's properties at every label set.
      std::string title = utf8TextOf(w->text);
      if (top->label() == nullptr || title != top->label()) top->copy_label(title.c_str());
      break;
    }
    case WindowChange::Geometry:
      applyGeometry(*top, *w);
      if ((w->style & WS_VISIBLE) && hasSize(*w)) showTop(hwnd);
      break;
    case WindowChange::Visibility:
      if ((w->style & WS_VISIBLE) && hasSize(*w))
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

TopWindow::TopWindow(HWND hwnd, int x, int y, int w, int h)
    : Fl_Double_Window(x, y, w, h), hwnd_(hwnd), askedW_(w), askedH_(h) {
  if (const core::Window* f = view::window(hwnd)) {
    toldX_ = f->x;
    toldY_ = f->y;
  }
}

void TopWindow::place(int x, int y, int w, int h) {
  placing_ = true;
  askedW_ = w;
  askedH_ = h;
  resize(x, y, w, h);
  placing_ = false;
}

// FLTK resizes the window to where the window manager says it is: a move by
// the user (or the window manager) is the frame's new position, which the
// core learns (WM_MOVE), so that what it places by the frame goes where the
// frame is now.
//
// What counts is the last position the core was told or asked for: a move
// reported is only delivered later.  A window manager shows a window on its
// way to its place that is no place of the frame: the frame it reparents
// the window into (still where it makes it), a temporary size (fluxbox's
// 1x1 frame at the bottom left while it works out the decorations).  Only a
// window at the size asked for is where the frame is.
//
// A size larger than the screen is no window manager's but another client's
// request (on a bare server anyone may resize a window): the server would
// not back the window's buffer at that size, and nothing more would show.
// The window goes back to its own size, and FLTK never takes the other.
void TopWindow::resize(int x, int y, int w, int h) {
  if (!placing_ && shown() &&
      (w > DisplayWidth(fl_display, fl_screen) || h > DisplayHeight(fl_display, fl_screen))) {
    XResizeWindow(fl_display, fl_xid(this), unsigned(askedW_), unsigned(askedH_));
    // The server gave up the window's back buffer at that size: FLTK makes
    // a new one at the next draw.
    if (Fl_X* native = Fl_X::i(this)) native->other_xid = 0;
    redraw();
    return;
  }
  Fl_Double_Window::resize(x, y, w, h);
  if (!placing_ && (w != askedW_ || h != askedH_ || (fl_xevent && fl_xevent->type == ReparentNotify))) return;
  reportPosition(x, y);
}

// A window manager that moves its frame need not tell the window inside:
// ICCCM asks it for a synthetic ConfigureNotify, which weston's does not
// send, so the window would go on believing itself where the frame was made
// (the screen's corner), and the core would place menus and dialogs by that.
// The frame's own ConfigureNotify tells it (watchFrameMoves).
void TopWindow::frameMoved(int screenX, int screenY) {
  if ((screenX == x() && screenY == y()) || w() != askedW_ || h() != askedH_) return;
  // Where FLTK has the window, without asking the server to move it there.
  Fl_Widget::x(screenX);
  Fl_Widget::y(screenY);
  reportPosition(screenX, screenY);
}

void TopWindow::reportPosition(int x, int y) {
  if (awaitingExtents_ && !placing_) {
    held_ = true;
    heldX_ = x;
    heldY_ = y;
    return;
  }
  const core::Window* f = view::window(hwnd_);
  if (f == nullptr) return;
  Decorations d = decorationsOf(*f);
  LONG coreX = LONG(std::clamp<long long>(0LL + x - d.left - gPlacementMonitor.x, INT32_MIN, INT32_MAX));
  LONG coreY = LONG(std::clamp<long long>(
      0LL + gPlacementMonitor.y + gPlacementMonitor.h - (y - d.top) - f->cy, INT32_MIN, INT32_MAX));
  bool told = coreX == toldX_ && coreY == toldY_;
  toldX_ = coreX;
  toldY_ = coreY;
  if (placing_ || !shown() || told) return;
  inputWindowMoved(hwnd_, coreX, coreY);
}

void TopWindow::extentsKnown(bool changed) {
  if (!awaitingExtents_) return;
  awaitingExtents_ = false;
  if (held_ && !changed) reportPosition(heldX_, heldY_);
  held_ = false;
}

void TopWindow::draw() {
  everDrawn = true;
  noteWindowDrawn();
  drawTopLevel(*this);
}

}  // namespace platform::fltk
