// The desktop backend on FLTK 1.3 and X11: the display, the clock and the
// wait, the core's top-level windows as X top-levels, input, the clipboard,
// the beep and the screen's scale.
#define FL_INTERNALS 1
#include "platform/backends/fltk/fltk_backend.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "platform/window/bitmap_array.h"
#include "platform/window/window_input.h"

// The input method (XIM, and with it the locale's compose table) takes a
// few milliseconds to open, which FLTK spends while it opens the display,
// before the first window can show.  With FLTK linked in, its XOpenIM calls
// come here (the link wraps them), and none succeeds until the pointer first
// comes into one of our windows: FLTK opens the input method again then.
// No text can be typed before that: the main window's entry field takes the
// focus only from a click, and the dialogs with text fields are opened from
// a menu, whose grab of the pointer comes into the menu's window.
#ifdef TARVO_DEFER_INPUT_METHOD
namespace {
bool gInputMethodDeferred = true;
}  // namespace

extern "C" XIM __real_XOpenIM(Display* display, XrmDatabase database, char* name, char* className);
extern "C" XIM __wrap_XOpenIM(Display* display, XrmDatabase database, char* name, char* className) {
  if (gInputMethodDeferred) return nullptr;
  return __real_XOpenIM(display, database, name, className);
}
#endif

namespace platform::fltk {

namespace {

#ifdef TARVO_DEFER_INPUT_METHOD
// A system handler: sees each X event before FLTK does.
int openInputMethodWhenNeeded(void* event, void*) {
  auto* e = static_cast<XEvent*>(event);
  if (gInputMethodDeferred && e->type == EnterNotify && fl_find(e->xany.window)) gInputMethodDeferred = false;
  return 0;
}

void ignoreWarning(const char*, ...) {}
#endif

double gScale = 1.0;
bool gWindowManager = false;
std::map<HWND, std::unique_ptr<TopWindow>> gTops;
std::vector<std::unique_ptr<PullDown>> gPullDowns;
std::map<HWND, std::unique_ptr<Fl_RGB_Image>> gIcons;
std::set<int> gKeysDown;
HWND gPasteTarget = 0;
HWND gPendingFocus = 0;
Fl_Window* gPendingOwnFocus = nullptr;
WindowMetrics gMetrics{};

const core::Window* topRecord(HWND hwnd) {
  const core::Window* w = view::window(hwnd);
  while (w && w->parent != HWND_DESKTOP) w = view::window(w->parent);
  return w;
}

bool isTopLevel(const core::Window& w) {
  return w.parent == HWND_DESKTOP && w.kind == core::WindowKind::Frame;
}

// Reads the screen's resolution: Xft.dpi from the resource database, else
// the screen's physical size.
double readDpi() {
  if (const char* rms = XResourceManagerString(fl_display)) {
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(rms);
    char* type = nullptr;
    XrmValue value;
    double dpi = 0;
    if (db && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
      dpi = std::atof(value.addr);
    if (db) XrmDestroyDatabase(db);
    if (dpi >= 48 && dpi <= 480) return dpi;
  }
  int mm = DisplayWidthMM(fl_display, fl_screen);
  int px = DisplayWidth(fl_display, fl_screen);
  if (mm > 0 && px > 0) {
    double dpi = px * 25.4 / mm;
    if (dpi >= 48 && dpi <= 480) return dpi;
  }
  return 96;
}

bool windowManagerRunning() {
  Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1, False,
                                  XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
               data && count == 1;
  if (data) XFree(data);
  return found;
}

// The decorations the window manager reports it drew around a top-level
// (_NET_FRAME_EXTENTS), once it has.
std::map<HWND, Decorations> gExtents;

bool readFrameExtents(Window xid, Decorations& d) {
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

// The frame's outer rectangle turned into the X position and size of the
// interior window.  FLTK asks for static gravity, so the interior goes where
// it is asked to be, with the decorations around it: on a bare server
// nothing draws them, and the interior sits where a decorated window's would.
// The size is the interior the core laid out; the position takes the window
// manager's own decorations once it has told them, so that the decorated
// window's top-left corner is the frame's.
void placement(const core::Window& f, int& x, int& y, int& w, int& h) {
  Decorations d = decorationsOf(f);
  int screenH = DisplayHeight(fl_display, fl_screen);
  int outerTop = screenH - (f.y + f.cy);
  w = std::max(1, int(f.cx) - d.left - d.right);
  h = std::max(1, int(f.cy) - d.top - d.bottom);
  auto it = gExtents.find(f.handle);
  if (it != gExtents.end()) d = it->second;
  x = f.x + d.left;
  y = outerTop + d.top;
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

void applyGeometry(TopWindow& top, const core::Window& f) {
  int x, y, w, h;
  placement(f, x, y, w, h);
  top.resize(x, y, w, h);
  // A thin border or a dialog border cannot be dragged: a fixed size, which
  // also tells the window manager to offer no maximise button.
  if (!(f.frameFlags & FCF_SIZEBORDER)) top.size_range(w, h, w, h);
  // FLTK writes its own Motif hints with the size range: ours go over them.
  if (top.shown()) setWindowManagerHints(top, f);
}

void createTop(const core::Window& f) {
  int x, y, w, h;
  placement(f, x, y, w, h);
  auto top = std::make_unique<TopWindow>(f.handle, x, y, w, h);
  top->end();
  top->copy_label(f.text.c_str());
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

void redrawTopOf(HWND hwnd) {
  const core::Window* t = topRecord(hwnd);
  if (t == nullptr) return;
  if (TopWindow* top = topWindowOf(t->handle)) top->redraw();
}

// Menu mode: a pull-down for each open submenu, made or closed as the core's
// menu mode says; redraw repaints them and the frame's menu bar, for a
// change of highlight or items, which the core reports as a menu change.
void syncPullDowns(bool redraw) {
  view::MenuMode mode = view::menuMode();
  std::vector<USHORT> wanted = mode.frame ? mode.openSubmenus : std::vector<USHORT>{};
  size_t keep = 0;
  while (keep < gPullDowns.size() && keep < wanted.size() && gPullDowns[keep]->frame() == mode.frame &&
         gPullDowns[keep]->submenuId() == wanted[keep])
    ++keep;
  while (gPullDowns.size() > keep) {
    gPullDowns.back()->hide();
    gPullDowns.pop_back();
  }
  if (Fl::grab() && gPullDowns.empty()) Fl::grab(nullptr);
  TopWindow* top = mode.frame ? topWindowOf(mode.frame) : nullptr;
  const core::Window* frame = mode.frame ? view::window(mode.frame) : nullptr;
  const auto* items = mode.frame ? menuItemsOf(mode.frame) : nullptr;
  for (size_t i = keep; i < wanted.size() && top && frame && items && top->shown(); ++i) {
    int px = 0, py = 0;
    const std::vector<core::MenuItem>* parentItems = items;
    if (i == 0) {
      for (auto& [id, box] : menuBarItems(*frame))
        if (id == wanted[0]) {
          px = top->x_root() + box.x;
          py = top->y_root() + box.y + box.h;
        }
    } else {
      const PullDown& parent = *gPullDowns[i - 1];
      const core::MenuItem* head = findItem(*items, parent.submenuId());
      parentItems = head ? &head->submenu : nullptr;
      int row = 0;
      if (parentItems)
        for (size_t k = 0; k < parentItems->size(); ++k)
          if ((*parentItems)[k].id == wanted[i]) row = int(k);
      px = parent.x() + parent.w() - scaled(2);
      py = parent.y() + row * pullDownItemHeight();
    }
    const core::MenuItem* head = findItem(*items, wanted[i]);
    if (head == nullptr) break;
    int w, h;
    pullDownSize(head->submenu, w, h);
    auto pd = std::make_unique<PullDown>(mode.frame, wanted[i], px, py, w, h);
    pd->end();
    pd->set_override();
    pd->show();
    gPullDowns.push_back(std::move(pd));
  }
  if (!gPullDowns.empty() && Fl::grab() != gPullDowns.front().get()) Fl::grab(gPullDowns.front().get());
  if (!redraw) return;
  for (auto& pd : gPullDowns) pd->redraw();
  if (top) top->redraw();
}

USHORT translateKey(int key, bool shift, USHORT& character) {
  character = 0;
  switch (key) {
    case FL_BackSpace:
      character = 8;
      return VK_BACKSPACE;
    case FL_Tab:
      character = shift ? 0 : 9;
      return shift ? VK_BACKTAB : VK_TAB;
    case FL_Enter:
      character = 0x0D;
      return VK_NEWLINE;
    case FL_KP_Enter:
      character = 0x0D;
      return VK_ENTER;
    case FL_Escape:
      character = 0x1B;
      return VK_ESC;
    case ' ':
      character = ' ';
      return VK_SPACE;
    case FL_Page_Up:
      return VK_PAGEUP;
    case FL_Page_Down:
      return VK_PAGEDOWN;
    case FL_End:
      return VK_END;
    case FL_Home:
      return VK_HOME;
    case FL_Left:
      return VK_LEFT;
    case FL_Up:
      return VK_UP;
    case FL_Right:
      return VK_RIGHT;
    case FL_Down:
      return VK_DOWN;
    case FL_Insert:
      return VK_INSERT;
    case FL_Delete:
      return VK_DELETE;
    case FL_Shift_L:
    case FL_Shift_R:
      return VK_SHIFT;
    case FL_Control_L:
    case FL_Control_R:
      return VK_CTRL;
    case FL_Alt_L:
    case FL_Alt_R:
      return VK_ALT;
    default:
      if (key >= FL_F + 1 && key <= FL_F + 12) return USHORT(VK_F1 + (key - FL_F - 1));
      return 0;
  }
}

// Every atom FLTK asks the server for while it opens the display and shows
// windows, and ours.  FLTK asks one at a time, a round trip each; asked for
// together they cost one, and Xlib answers the later requests from its cache.
void internAtomsAtOnce(Display* d) {
  // clang-format off
  static const char* const names[] = {
      "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "TARGETS", "CLIPBOARD", "TIMESTAMP",
      "PRIMARY_TIMESTAMP", "CLIPBOARD_TIMESTAMP", "XdndAware", "XdndSelection", "XdndEnter",
      "XdndTypeList", "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndActionCopy",
      "XdndFinished", "text/uri-list", "text/plain;charset=UTF-8", "text/plain;charset=utf-8",
      "text/plain", "TEXT", "COMPOUND_TEXT", "UTF8_STRING", "image/bmp", "image/png", "INCR",
      "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE",
      "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS", "_NET_WORKAREA", "_NET_WM_ICON",
      "_NET_ACTIVE_WINDOW", "_NET_WM_STATE_MODAL", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE",
      "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_FRAME_EXTENTS"};
  // clang-format on
  Atom atoms[std::size(names)];
  (void)XInternAtoms(d, const_cast<char**>(names), int(std::size(names)), False, atoms);
}

}  // namespace

// FLTK reads its options the first time one is asked for, and writes an
// empty preferences file where there is none, which would leave ~/.fltk
// behind after a run of a program that stores nothing there.  Only FLTK's
// own widgets ask (those of the file dialog and the help viewer), so the
// options are read when the first of them is made: from the user's file
// when there is one, else with the home pointed at a name under which
// nothing can be made, even by root.
void readToolkitOptions() {
  static bool read = false;
  if (read) return;
  read = true;
  const char* home = std::getenv("HOME");
  std::string prefs = std::string(home ? home : "") + "/.fltk/fltk.org/fltk.prefs";
  if (home && access(prefs.c_str(), F_OK) == 0) {
    Fl::visible_focus(0);
    return;
  }
  std::string saved = home ? home : "";
  setenv("HOME", "/dev/null", 1);
  Fl::visible_focus(0);
  if (home)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
}

namespace {

class FltkBackend final : public WindowBackend {
 public:
  bool open() override {
    const char* name = std::getenv("DISPLAY");
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
      std::fprintf(stderr, "tarvo: cannot open display \"%s\"\n", name ? name : "");
      return false;
    }
    internAtomsAtOnce(d);
#ifdef TARVO_DEFER_INPUT_METHOD
    // FLTK warns that it found no input method; it has none yet.
    auto* warning = Fl::warning;
    Fl::warning = ignoreWarning;
    fl_open_display(d);
    Fl::warning = warning;
    Fl::add_system_handler(openInputMethodWhenNeeded, nullptr);
#else
    fl_open_display(d);
#endif
    gWindowManager = windowManagerRunning();
    gScale = readDpi() / 96.0;
    // Courier-metric text for PP_FONTNAMESIZE "n.Courier".
    Fl::set_font(FL_FREE_FONT, " Nimbus Mono PS");
    Fl::set_font(FL_FREE_FONT + 1, "BNimbus Mono PS");
    Fl::scheme("none");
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
            gExtents[hwnd] = d;
            if (const core::Window* w = view::window(hwnd)) applyGeometry(*top, *w);
          }
          return 0;
        },
        nullptr);
    FontChoice sys = systemFont();
    fl_font(sys.face, sys.size);
    static const char sample[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    LONG avg = LONG(fl_width(sample) / (sizeof sample - 1) + 0.5);
    // The character cell with the platform's external leading, so that a
    // dialog unit up is a whole 2 pels at 96 dpi, as the templates were
    // drawn for.
    LONG height = fl_height() + scaled(2);
    // Decorations are the window manager's: a title bar of about a character
    // cell and thin borders (the real sizes are read once it reports them).
    // A bare server draws none, so the interior is the whole frame.
    if (gWindowManager)
      gMetrics =
          WindowMetrics{avg, height, height + scaled(4), height + scaled(4), scaled(1), scaled(2), scaled(4)};
    else
      gMetrics = WindowMetrics{avg, height, 0, height + scaled(4), 0, 0, 0};
    return true;
  }

  void windowCreated(HWND hwnd) override {
    const core::Window* w = view::window(hwnd);
    if (w && isTopLevel(*w)) {
      createTop(*w);
      if (w->style & WS_VISIBLE) showTop(hwnd);
    } else {
      redrawTopOf(hwnd);
    }
  }

  void windowDestroyed(HWND hwnd) override {
    forgetBitmap(hwnd);
    auto it = gTops.find(hwnd);
    if (it != gTops.end()) {
      it->second->hide();
      gTops.erase(it);
      gIcons.erase(hwnd);
      gExtents.erase(hwnd);
      if (gPendingFocus == hwnd) gPendingFocus = 0;
      syncPullDowns(true);
    } else {
      redrawTopOf(hwnd);
    }
    if (gPasteTarget == hwnd) gPasteTarget = 0;
  }

  void windowChanged(HWND hwnd, WindowChange what) override {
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
        top->copy_label(w->text.c_str());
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

  // The keyboard focus on the desktop follows the core's: the top-level that
  // holds the focus window gets the X input focus.
  void focusChanged(HWND hwnd) override {
    for (auto& [h, t] : gTops) t->redraw();
    const core::Window* top = hwnd ? topRecord(hwnd) : nullptr;
    if (top && topWindowOf(top->handle)) {
      gPendingFocus = top->handle;
      giveFocusWhenMapped();
    }
  }

  void activeChanged(HWND topLevel) override {
    if (topLevel == 0) return;
    gPendingFocus = topLevel;
    giveFocusWhenMapped();
  }

  bool windowInvalidated(HWND hwnd, const RECTL&) override {
    redrawTopOf(hwnd);
    return true;
  }

  void fillRect(HWND hwnd, const RECTL& rect, RgbColor color) override {
    Box b = boxOf(hwnd);
    const core::Window* w = view::window(hwnd);
    if (w == nullptr) return;
    int x0 = b.x + int(rect.xLeft), x1 = b.x + int(rect.xRight);
    int y0 = b.y + int(w->cy - rect.yTop), y1 = b.y + int(w->cy - rect.yBottom);
    fl_color(rgbColor(color));
    fl_rectf(x0, y0, x1 - x0, y1 - y0);
  }

  void setClipboardText(bool primary, std::string_view utf8) override {
    Fl::copy(utf8.data(), int(utf8.size()), primary ? 0 : 1);
  }

  void requestPaste(HWND hwnd, bool primary) override {
    const core::Window* t = topRecord(hwnd);
    TopWindow* top = t ? topWindowOf(t->handle) : nullptr;
    if (top == nullptr) return;
    gPasteTarget = hwnd;
    Fl::paste(*top, primary ? 0 : 1);
  }

  LONG textWidth(HWND hwnd, std::string_view text) override {
    FontChoice f = fontOf(hwnd);
    fl_font(f.face, f.size);
    return LONG(fl_width(text.data(), int(text.size())) + 0.5);
  }

  LONG screenWidth() override {
    return DisplayWidth(fl_display, fl_screen);
  }
  LONG screenHeight() override {
    return DisplayHeight(fl_display, fl_screen);
  }
  WindowMetrics metrics() override {
    return gMetrics;
  }

  uint64_t now() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
  }

  bool waitForInput(uint64_t deadlineMs) override {
    // Pull-downs the core asked for before their frame was shown.
    syncPullDowns(false);
    uint64_t t = now();
    double wait = 1e20;
    if (deadlineMs != UINT64_MAX) wait = deadlineMs > t ? double(deadlineMs - t) / 1000.0 : 0.0;
    // The file chooser and the help viewer are polled, so that even their
    // own dialogs never nest a loop of FLTK's inside the core's.
    Fl::wait(std::min(wait, 0.25));
    pollFileChooser();
    giveFocusWhenMapped();
    return true;
  }

  void beep(ULONG frequency, ULONG duration) override {
    XKeyboardState saved;
    XGetKeyboardControl(fl_display, &saved);
    XKeyboardControl control;
    control.bell_pitch = int(std::clamp<ULONG>(frequency, 37, 32767));
    control.bell_duration = int(std::clamp<ULONG>(duration, 1, 10000));
    XChangeKeyboardControl(fl_display, KBBellPitch | KBBellDuration, &control);
    XBell(fl_display, 100);
    control.bell_pitch = int(saved.bell_pitch);
    control.bell_duration = int(saved.bell_duration);
    XChangeKeyboardControl(fl_display, KBBellPitch | KBBellDuration, &control);
    XFlush(fl_display);
  }

  bool showFileDialog(HWND dialog, const FileDialogRequest& request) override {
    return showFileChooser(dialog, request);
  }
  void closeFileDialog(HWND dialog) override {
    closeFileChooser(dialog);
  }

  void showHelpPanel(HWND helpInstance, HWND owner, const char* windowTitle, USHORT panelId,
                     const char* title, const char* text) override {
    showHelp(helpInstance, owner, windowTitle, panelId, title, text);
  }
  void closeHelpViewer(HWND helpInstance) override {
    closeHelp(helpInstance);
  }

 private:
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

  // X refuses the focus to a window that is not mapped yet: it is given once
  // the window has been drawn.
  void giveFocusWhenMapped() {
    if (gPendingOwnFocus) {
      Fl_Window* w = gPendingOwnFocus;
      XWindowAttributes a;
      if (!w->shown()) {
        gPendingOwnFocus = nullptr;
      } else if (XGetWindowAttributes(fl_display, fl_xid(w), &a) && a.map_state == IsViewable) {
        gPendingOwnFocus = nullptr;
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
    if (XGetWindowAttributes(fl_display, fl_xid(top), &a) && a.map_state == IsViewable)
      giveXFocus(fl_xid(top));
  }

  static void giveXFocus(::Window xid) {
    if (gWindowManager)
      Fl_X::activate_window(xid);
    else
      XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
    XFlush(fl_display);
  }
};

}  // namespace

double scale() {
  return gScale;
}

FontChoice systemFont() {
  return FontChoice{FL_HELVETICA, scaled(12)};
}

FontChoice fontOf(HWND hwnd) {
  view::FontRequest f = view::font(hwnd);
  if (f.points <= 0) return systemFont();
  int face = FL_HELVETICA;
  std::string name = f.face;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (name.find("courier") != std::string::npos) face = FL_FREE_FONT;
  if (name.find("times") != std::string::npos) face = FL_TIMES;
  if (name.find("bold") != std::string::npos) face = face == FL_FREE_FONT ? FL_FREE_FONT + 1 : face + FL_BOLD;
  // Points at the screen's resolution.
  int size = std::max(4, int(f.points * 96.0 * gScale / 72.0 + 0.5));
  return FontChoice{face, size};
}

Decorations decorationsOf(const core::Window& f) {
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

void focusWhenMapped(Fl_Window* window) {
  gPendingOwnFocus = window;
}

void focusCoreWindow() {
  HWND focus = view::focusWindow();
  const core::Window* top = focus ? topRecord(focus) : nullptr;
  if (top == nullptr) top = view::activeWindow() ? view::window(view::activeWindow()) : nullptr;
  if (top) gPendingFocus = top->handle;
}

unsigned rgbColor(RgbColor c) {
  return fl_rgb_color(uchar(c >> 16), uchar(c >> 8), uchar(c));
}

void reportKey(int event) {
  int key = Fl::event_key();
  int state = Fl::event_state();
  bool shift = state & FL_SHIFT, ctrl = state & FL_CTRL, alt = state & FL_ALT;
  USHORT flags = KC_SCANCODE;
  if (shift) flags |= KC_SHIFT;
  if (ctrl) flags |= KC_CTRL;
  if (alt) flags |= KC_ALT;
  UCHAR scan = 0;
  if (fl_xevent && (fl_xevent->type == KeyPress || fl_xevent->type == KeyRelease))
    scan = UCHAR(fl_xevent->xkey.keycode >= 8 ? fl_xevent->xkey.keycode - 8 : 0);
  USHORT character = 0;
  USHORT vk = translateKey(key, shift, character);
  if (vk) flags |= KC_VIRTUALKEY;
  if (event == FL_KEYUP) {
    gKeysDown.erase(key);
    inputKey(USHORT(flags | KC_KEYUP), 1, scan, 0, vk);
    return;
  }
  if (!gKeysDown.insert(key).second) flags |= KC_PREVDOWN;
  const char* text = Fl::event_text();
  int length = Fl::event_length();
  if (character == 0 && vk == 0) {
    if ((ctrl || alt) && key >= 0x20 && key < 0x7F) {
      character = USHORT(key);
    } else if (length == 1 && static_cast<unsigned char>(text[0]) >= 0x20 &&
               static_cast<unsigned char>(text[0]) < 0x7F) {
      character = static_cast<unsigned char>(text[0]);
    } else if (length > 0 && static_cast<unsigned char>(text[0]) >= 0x20) {
      // Text beyond ASCII, typed or composed through the input method.
      inputText(std::string_view(text, size_t(length)));
      return;
    }
  }
  if (character) flags |= KC_CHAR;
  if (vk == 0 && character == 0) return;
  inputKey(flags, 1, scan, character, vk);
}

TopWindow::TopWindow(HWND hwnd, int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h), hwnd_(hwnd) {}

void TopWindow::draw() {
  everDrawn = true;
  drawTopLevel(*this);
}

int TopWindow::handle(int event) {
  const core::Window* f = view::window(hwnd_);
  if (f == nullptr) return Fl_Double_Window::handle(event);
  int ex = Fl::event_x(), ey = Fl::event_y();
  switch (event) {
    case FL_FOCUS:
      // The window manager (or the user through it) activated this window.
      if (view::activeWindow() != hwnd_) inputActivate(hwnd_, true);
      return 1;
    case FL_UNFOCUS:
      return 1;
    case FL_KEYDOWN:
    case FL_KEYUP:
      reportKey(event);
      return 1;
    case FL_SHORTCUT:
      return 1;
    case FL_PASTE:
      // Text offered by another program for a paste the core asked for.
      if (gPasteTarget) {
        HWND target = gPasteTarget;
        gPasteTarget = 0;
        inputPaste(target, std::string_view(Fl::event_text(), size_t(Fl::event_length())));
      }
      return 1;
    case FL_PUSH:
    case FL_RELEASE: {
      bool down = event == FL_PUSH;
      int button = Fl::event_button();
      Box bar = menuBarBox(*f);
      if (bar.contains(ex, ey)) {
        if (!down || button != 1) return 1;
        view::MenuMode mode = view::menuMode();
        for (auto& [id, box] : menuBarItems(*f))
          if (box.contains(ex, ey)) {
            bool open = mode.frame == hwnd_ && !mode.openSubmenus.empty() && mode.openSubmenus.front() == id;
            if (open)
              inputMenuEnd();
            else
              inputMenuHighlight(hwnd_, id);
            return 1;
          }
        return 1;
      }
      // The window pressed keeps the mouse until the button comes up: the
      // release (and every drag) goes to it, wherever the pointer is.
      HWND target = windowAt(hwnd_, ex, ey);
      if (target == 0) target = hwnd_;
      if (down)
        pressed_ = target;
      else if (pressed_ && view::window(pressed_))
        target = pressed_;
      if (!down && Fl::event_buttons() == 0) pressed_ = 0;
      Box b = boxOf(target);
      const core::Window* t = view::window(target);
      if (t && t->kind == core::WindowKind::SpinButton && button == 1) {
        int aw = spinArrowWidth(b);
        static HWND spinPressed = 0;
        static bool spinUp = false;
        if (down && ex >= b.x + b.w - aw) {
          spinPressed = target;
          spinUp = ey < b.y + b.h / 2;
          inputSpinArrow(target, spinUp, true);
          return 1;
        }
        if (!down && spinPressed) {
          inputSpinArrow(spinPressed, spinUp, false);
          spinPressed = 0;
          return 1;
        }
      }
      int clicks = Fl::event_clicks() + 1;
      inputMouseButton(target, button, down, ex - b.x, b.h - 1 - (ey - b.y), down ? clicks : 1);
      return 1;
    }
    case FL_DRAG: {
      HWND target = pressed_ && view::window(pressed_) ? pressed_ : windowAt(hwnd_, ex, ey);
      if (target) {
        Box b = boxOf(target);
        inputMouseMove(target, ex - b.x, b.h - 1 - (ey - b.y));
      }
      return 1;
    }
    case FL_MOVE:
    case FL_ENTER:
    case FL_LEAVE:
      return 1;
    default:
      return Fl_Double_Window::handle(event);
  }
}

PullDown::PullDown(HWND frame, USHORT submenuId, int x, int y, int w, int h)
    : Fl_Menu_Window(x, y, w, h), frame_(frame), submenuId_(submenuId) {}

void PullDown::draw() {
  drawPullDown(*this);
}

USHORT PullDown::itemAt(int y) const {
  const auto* items = menuItemsOf(frame_);
  const core::MenuItem* head = items ? findItem(*items, submenuId_) : nullptr;
  if (head == nullptr || y < 0) return 0;
  size_t row = size_t(y / pullDownItemHeight());
  if (row >= head->submenu.size()) return 0;
  const core::MenuItem& item = head->submenu[row];
  return (item.style & MIS_SEPARATOR) ? 0 : item.id;
}

int PullDown::handle(int event) {
  int rx = Fl::event_x_root(), ry = Fl::event_y_root();
  // Under the grab every event of the program comes here: find the pull-down
  // or the menu bar under the pointer.
  auto pullDownAt = [&](int& localY) -> PullDown* {
    for (auto it = gPullDowns.rbegin(); it != gPullDowns.rend(); ++it) {
      PullDown* pd = it->get();
      if (rx >= pd->x() && rx < pd->x() + pd->w() && ry >= pd->y() && ry < pd->y() + pd->h()) {
        localY = ry - pd->y();
        return pd;
      }
    }
    return nullptr;
  };
  auto barItemAt = [&]() -> USHORT {
    TopWindow* top = topWindowOf(frame_);
    const core::Window* f = view::window(frame_);
    if (top == nullptr || f == nullptr) return 0;
    for (auto& [id, box] : menuBarItems(*f))
      if (box.contains(rx - top->x_root(), ry - top->y_root())) return id;
    return 0;
  };
  switch (event) {
    case FL_KEYDOWN:
    case FL_KEYUP:
      reportKey(event);
      return 1;
    case FL_SHORTCUT:
      return 1;
    case FL_MOVE:
    case FL_DRAG: {
      int ly = 0;
      USHORT id = 0;
      if (PullDown* pd = pullDownAt(ly))
        id = pd->itemAt(ly);
      else
        id = barItemAt();
      if (id && id != view::menuMode().highlighted) inputMenuHighlight(frame_, id);
      return 1;
    }
    case FL_PUSH: {
      int ly = 0;
      if (!pullDownAt(ly) && !barItemAt()) inputMenuEnd();
      return 1;
    }
    case FL_RELEASE: {
      int ly = 0;
      PullDown* pd = pullDownAt(ly);
      if (pd == nullptr) return 1;
      USHORT id = pd->itemAt(ly);
      const auto* items = menuItemsOf(frame_);
      const core::MenuItem* head = items ? findItem(*items, pd->submenuId()) : nullptr;
      if (head == nullptr || id == 0) return 1;
      for (const core::MenuItem& item : head->submenu) {
        if (item.id != id || (item.style & MIS_SEPARATOR)) continue;
        if (item.style & MIS_SUBMENU)
          inputMenuHighlight(frame_, id);
        else if (!(item.attribute & MIA_DISABLED))
          inputMenuChoice(frame_, id);
        break;
      }
      return 1;
    }
    default:
      return Fl_Menu_Window::handle(event);
  }
}

}  // namespace platform::fltk

namespace platform {

WindowBackend& windowBackend() {
  static fltk::FltkBackend backend;
  return backend;
}

}  // namespace platform
