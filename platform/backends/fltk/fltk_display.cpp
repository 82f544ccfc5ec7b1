// The display: opening it with the atoms asked at once, the input method
// opened when it is first needed, the screen's resolution and size, the
// window metrics the core lays out with, FLTK's options, and the beep.
#define FL_INTERNALS 1
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <poll.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/backends/fltk/fltk_internal.h"

// The input method (XIM, and with it the locale's compose table) takes a
// few milliseconds to open, which FLTK spends while it opens the display,
// before the first window can show.  With FLTK linked in, its XOpenIM calls
// come here (the link wraps them), and none succeeds until the pointer first
// comes into one of our windows: FLTK opens the input method again then.
// No text can be typed before that: the main window's entry field takes the
// focus only from a click, and the dialogs with text fields are opened from
// a menu, whose grab of the pointer comes into the menu's window.  Kept
// for its figure: XOpenIM took 9 to 15 ms in C.UTF-8 on the test machine
// (the locale's compose table read), about a start's worth; the backend
// tests type into the entry field after the first click (entry_click) and
// into the file dialog shown at start (file_dialog), whose field takes keys
// before any input method is open.  A shared build has no wrap.
#ifdef TARVO_DEFER_INPUT_METHOD
namespace {
bool gInputMethodDeferred = true;
}  // namespace

extern "C" XIM __real_XOpenIM(Display* display, XrmDatabase database, char* name, char* className);
extern "C" XIM __wrap_XOpenIM(Display* display, XrmDatabase database, char* name, char* className) {
  if (gInputMethodDeferred) return nullptr;
  return __real_XOpenIM(display, database, name, className);
}

// While it opens the display FLTK looks RandR up with dlopen, to follow
// changes of the screen's size.  RandR is linked into the program (the
// backend reads the monitors with it), so the lookup is answered from the
// program itself, whose link exports the four calls FLTK asks for.  Kept
// for what it saves: the dlopen it replaces maps libXrandr and a second
// copy of libXext, 0.7 to 1.1 ms of a start of some 12 ms and about 0.9 MiB
// of resident memory on the test machine.  The Xephyr test that changes
// the screen's size after the start (screen_change_bare) checks that each
// call is found in the program and none is missing.  A shared build links
// RandR as a library and has no wrap.
extern "C" void* __real_dlopen(const char* file, int mode);
extern "C" void* __wrap_dlopen(const char* file, int mode) {
  if (file != nullptr && std::strncmp(file, "libXrandr.so", 12) == 0) return __real_dlopen(nullptr, mode);
  return __real_dlopen(file, mode);
}

// FLTK asks Xinerama for the screens when it shows its first window, to keep
// the window on one: three round trips before the map, for what the backend
// has just read with RandR.  That first time they are answered from the
// monitors read (tellMonitors); when the screens change later, FLTK asks
// again and Xinerama answers.
namespace platform::fltk {
bool monitorsToTell(Display* display);
XineramaScreenInfo* tellMonitors(Display* display, int* count);
}  // namespace platform::fltk

extern "C" Bool __real_XineramaIsActive(Display* display);
extern "C" XineramaScreenInfo* __real_XineramaQueryScreens(Display* display, int* count);
extern "C" Bool __wrap_XineramaIsActive(Display* display) {
  if (platform::fltk::monitorsToTell(display)) return True;
  return __real_XineramaIsActive(display);
}
extern "C" XineramaScreenInfo* __wrap_XineramaQueryScreens(Display* display, int* count) {
  if (XineramaScreenInfo* told = platform::fltk::tellMonitors(display, count)) return told;
  return __real_XineramaQueryScreens(display, count);
}
#endif

namespace platform::fltk {

double gScale = 1.0;
bool gWindowManager = false;
bool gWindowManagerGivesExtents = false;
WindowMetrics gMetrics{};
std::vector<ScreenRect> gMonitors;
ScreenRect gPlacementMonitor;

namespace {
bool gMonitorsFromRandr = false;  // gMonitors came from RandR, and FLTK has not had them yet
}  // namespace

bool monitorsToTell(Display* display) {
  return gMonitorsFromRandr && display == fl_display && !gMonitors.empty();
}

XineramaScreenInfo* tellMonitors(Display* display, int* count) {
  if (!monitorsToTell(display) || count == nullptr) return nullptr;
  // The caller frees the list with XFree, which is free.
  auto* screens = static_cast<XineramaScreenInfo*>(std::calloc(gMonitors.size(), sizeof(XineramaScreenInfo)));
  if (screens == nullptr) return nullptr;
  gMonitorsFromRandr = false;
  for (size_t i = 0; i < gMonitors.size(); ++i) {
    const ScreenRect& m = gMonitors[i];
    screens[i] = XineramaScreenInfo{int(i), short(m.x), short(m.y), short(m.w), short(m.h)};
  }
  *count = int(gMonitors.size());
  return screens;
}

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

// The monitors (RandR 1.5), in X coordinates.  A monitor that holds a whole
// other one is the screen's own, listed beside monitors set by hand, and is
// left out.  Without RandR the screen is one monitor.
std::vector<ScreenRect> readMonitors(bool& hasPrimary, size_t& primary) {
  std::vector<ScreenRect> all;
  std::vector<bool> primaries;
  int event = 0, error = 0, major = 0, minor = 0;
  if (XRRQueryExtension(fl_display, &event, &error) && XRRQueryVersion(fl_display, &major, &minor) &&
      (major > 1 || (major == 1 && minor >= 5))) {
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(fl_display, RootWindow(fl_display, fl_screen), True, &count);
    for (int i = 0; info && i < count; ++i) {
      if (info[i].width <= 0 || info[i].height <= 0) continue;
      all.push_back(ScreenRect{info[i].x, info[i].y, info[i].width, info[i].height});
      primaries.push_back(info[i].primary != 0);
    }
    if (info) XRRFreeMonitors(info);
  }
  gMonitorsFromRandr = !all.empty();
  auto holds = [](const ScreenRect& a, const ScreenRect& b) {
    return a.x <= b.x && a.y <= b.y && a.x + a.w >= b.x + b.w && a.y + a.h >= b.y + b.h;
  };
  std::vector<ScreenRect> monitors;
  hasPrimary = false;
  primary = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    // Of two equal monitors the first is kept.
    bool screenOwn = false;
    for (size_t j = 0; j < all.size(); ++j)
      if (j != i && holds(all[i], all[j]) && !(holds(all[j], all[i]) && i < j)) screenOwn = true;
    if (screenOwn) continue;
    if (primaries[i] && !hasPrimary) {
      hasPrimary = true;
      primary = monitors.size();
    }
    monitors.push_back(all[i]);
  }
  if (monitors.empty())
    monitors.push_back(
        ScreenRect{0, 0, DisplayWidth(fl_display, fl_screen), DisplayHeight(fl_display, fl_screen)});
  return monitors;
}

// The monitor windows are placed on: the primary one, else the one that
// holds the pointer, else the first.
void choosePlacementMonitor() {
  bool hasPrimary = false;
  size_t chosen = 0;
  gMonitors = readMonitors(hasPrimary, chosen);
  if (!hasPrimary && gMonitors.size() > 1) {
    ::Window root, child;
    int px = 0, py = 0, wx, wy;
    unsigned mask;
    if (XQueryPointer(fl_display, RootWindow(fl_display, fl_screen), &root, &child, &px, &py, &wx, &wy,
                      &mask))
      for (size_t i = 0; i < gMonitors.size(); ++i) {
        const ScreenRect& m = gMonitors[i];
        if (px >= m.x && px < m.x + m.w && py >= m.y && py < m.y + m.h) {
          chosen = i;
          break;
        }
      }
  }
  gPlacementMonitor = gMonitors[chosen];
}

// The RENDER extension and its picture formats, which libXrender keeps for
// the display once asked: Xft's first font asks for them otherwise.
void askRenderFormats() {
  int event = 0, error = 0;
  if (XRenderQueryExtension(fl_display, &event, &error))
    (void)XRenderFindVisualFormat(fl_display, DefaultVisual(fl_display, fl_screen));
}

// What the window manager says it supports (_NET_SUPPORTED), read once.
std::vector<Atom> windowManagerSupported() {
  Atom supported = XInternAtom(fl_display, "_NET_SUPPORTED", False);
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::vector<Atom> atoms;
  if (XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), supported, 0, 1024, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    auto* list = reinterpret_cast<Atom*>(data);
    atoms.assign(list, list + count);
  }
  if (data) XFree(data);
  return atoms;
}

bool listed(const std::vector<Atom>& atoms, const char* name) {
  return std::find(atoms.begin(), atoms.end(), XInternAtom(fl_display, name, False)) != atoms.end();
}

// The decorations the window manager puts around a frame with a title bar
// and a border that cannot be dragged (the kind every window of the program
// has), asked of it for a window that is never shown
// (_NET_REQUEST_FRAME_EXTENTS), so that the first frame is laid out for the
// real title bar and border.  The question goes out as soon as the display
// is open, and the answer is read once the fonts are set up: the window
// manager answers meanwhile, and start-up waits for it only when it has not
// yet, a second at most.
struct FrameExtentsQuestion {
  ::Window probe = 0;
};

FrameExtentsQuestion askFrameExtents() {
  FrameExtentsQuestion q;
  ::Window root = RootWindow(fl_display, fl_screen);
  q.probe = XCreateSimpleWindow(fl_display, root, 0, 0, 100, 100, 0, 0, 0);
  XSelectInput(fl_display, q.probe, PropertyChangeMask);
  // Move and close; border, title bar and system menu.
  long hints[5] = {3, 4 | 32, 2 | 8 | 16, 0, 0};
  Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(fl_display, q.probe, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = q.probe;
  request.xclient.message_type = XInternAtom(fl_display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(fl_display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
  XFlush(fl_display);
  return q;
}

// False when no answer came.
bool readFrameExtentsAnswer(FrameExtentsQuestion& q, Decorations& d) {
  if (q.probe == 0) return false;
  Atom extents = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
  bool got = false;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    XEvent e;
    while (!got && XCheckTypedWindowEvent(fl_display, q.probe, PropertyNotify, &e))
      got = e.xproperty.atom == extents && readFrameExtents(q.probe, d);
    if (got) break;
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{ConnectionNumber(fl_display), POLLIN, 0};
    (void)poll(&fd, 1, int(left.count()));  // any event wakes it; the check above sorts them
    XEventsQueued(fl_display, QueuedAfterReading);
  }
  XDestroyWindow(fl_display, q.probe);
  q.probe = 0;
  return got;
}

}  // namespace

// Every atom FLTK asks the server for while it opens the display and shows
// windows, and ours, with the one the caller names.  One at a time they
// would cost a round trip each; asked for together they cost one, and Xlib
// answers the later requests from its cache.
void internAtomsAtOnce(Display* d, const char* extra) {
  // clang-format off
  static const char* const names[] = {
      "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "TARGETS", "CLIPBOARD", "TIMESTAMP",
      "PRIMARY_TIMESTAMP", "CLIPBOARD_TIMESTAMP", "XdndAware", "XdndSelection", "XdndEnter",
      "XdndTypeList", "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndActionCopy",
      "XdndFinished", "text/uri-list", "text/plain;charset=UTF-8", "text/plain;charset=utf-8",
      "text/plain", "TEXT", "COMPOUND_TEXT", "UTF8_STRING", "image/bmp", "image/png", "INCR",
      "WM_LOCALE_NAME", "MANAGER", "_TARVO_COME_FORWARD",
      "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED",
      "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS", "_NET_WORKAREA",
      "_NET_WM_ICON", "_NET_ACTIVE_WINDOW", "_NET_WM_STATE_MODAL", "_NET_WM_STATE_SKIP_TASKBAR",
      "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_DIALOG",
      "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_STARTUP_INFO_BEGIN",
      "_NET_STARTUP_INFO", "_NET_STARTUP_ID"};
  // clang-format on
  char* all[std::size(names) + 1];
  int count = 0;
  for (const char* n : names) all[count++] = const_cast<char*>(n);
  if (extra != nullptr) all[count++] = const_cast<char*>(extra);
  Atom atoms[std::size(all)];
  (void)XInternAtoms(d, all, count, False, atoms);
}

namespace {

// A protocol error answers one request that failed: a reply the toolkit sends
// to another client's window that is already gone (a drag source closed in
// mid-drag), a window larger than the server can give.  Xlib's default ends
// the process for it, which would lose the settings; here the failed request
// is told on standard error and the program goes on without it.  Each kind
// (error code and request) is told once, so that a client that provokes the
// same failure over and over cannot fill the log.  Only a lost connection
// ends the program (fltk_wait.cpp).  Nothing here may send a request: Xlib
// calls this from inside whichever call read the error.
int reportProtocolError(Display* display, XErrorEvent* error) {
  static std::set<std::tuple<int, int, int>> told;
  if (!told.emplace(error->error_code, error->request_code, error->minor_code).second) return 0;
  char name[128] = "", request[128] = "", number[16];
  XGetErrorText(display, error->error_code, name, sizeof name);
  // Core requests are named in Xlib's local database; an extension's shows
  // as its numbers.
  std::snprintf(number, sizeof number, "%d", int(error->request_code));
  XGetErrorDatabaseText(display, "XRequest", number, "", request, sizeof request);
  std::fprintf(stderr, "tarvo: X error %s (code %d) for request %s%s%d.%d on resource 0x%lx; going on\n",
               name, int(error->error_code), request, *request ? " " : "", int(error->request_code),
               int(error->minor_code), error->resourceid);
  return 0;
}

}  // namespace

// FLTK reads its options the first time one is asked for, and then writes
// its preference files back: the user's, made where there is none, and, for
// root, the system's in /etc.  Only FLTK's own widgets ask (those of the
// file dialog and the help viewer), so the options are read when the first
// of them is made: from the user's file when there is one; else with the
// home pointed at a name under which nothing can be made, even by root, and
// root's file access made that of a user who owns nothing, for that one
// call, so that the system's file is read but not made or rewritten.
//
// Kept because FLTK 1.3 has no call that keeps its options in memory (every
// widget asks Fl::option, whose first call writes).  Without it the first
// file dialog of a run leaves ~/.fltk/fltk.org/fltk.prefs (two directories
// and a 94-byte file) in a home that had none, and a run as root makes
// /etc/fltk; the file_dialog backend test opens the dialog with a fresh home
// and checks that neither appears.  The home is changed on the program's
// own thread; the only other thread that reads the environment is the
// session client's, while it connects at the start, and glibc never frees
// a replaced variable, so a read that coincided would at worst look for
// the session's authority file under the other home and not connect.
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
  constexpr uid_t kOwnsNothing = 65534;  // Debian's "nobody"
  const bool root = geteuid() == 0;
  const uid_t fileUser = root ? setfsuid(kOwnsNothing) : 0;
  Fl::visible_focus(0);
  if (root) (void)setfsuid(fileUser);  // back to root; the call reports no failure
  if (home)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
}

bool FltkBackend::open() {
  const char* name = std::getenv("DISPLAY");
  beginFontSetUp();  // where the instance's claim has not begun it
  // The instance's claim opened it already where the program asked.
  Display* d = takeEarlyDisplay();
  if (d == nullptr) d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "tarvo: cannot open display \"%s\"\n", name ? name : "");
    awaitFontSetUp();  // the program ends: nothing of it runs on meanwhile
    return false;
  }
  (void)XSetErrorHandler(reportProtocolError);
  internAtomsAtOnce(d, nullptr);  // done already where the instance was claimed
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
  // In case the toolkit put a handler of its own in place while opening.
  (void)XSetErrorHandler(reportProtocolError);
  destroyToolkitWindowsAtExit();
  startTextLogWhenAsked();
  gWindowManager = windowManagerRunning();
  FrameExtentsQuestion question;
  const std::vector<Atom> supported = gWindowManager ? windowManagerSupported() : std::vector<Atom>();
  if (listed(supported, "_NET_REQUEST_FRAME_EXTENTS")) question = askFrameExtents();
  gWindowManagerGivesExtents = listed(supported, "_NET_FRAME_EXTENTS");
  gScale = readDpi() / 96.0;
  // Courier-metric text for PP_FONTNAMESIZE "n.Courier".
  Fl::set_font(FL_FREE_FONT, " Nimbus Mono PS");
  Fl::set_font(FL_FREE_FONT + 1, "BNimbus Mono PS");
  Fl::scheme("none");
  watchFrameExtents();
  watchKeyboardFocus();
  startStartupNotification();
  // What needs only the server is asked while fontconfig starts: the
  // monitors, FLTK's list of screens (from them, and the screen's size in
  // millimetres), and the picture formats Xft asks for with the first font.
  // Each is a round trip that would otherwise come after the wait, before
  // the map.
  choosePlacementMonitor();
  (void)Fl::screen_count();
  askRenderFormats();
  awaitFontSetUp();
  FontChoice sys = systemFont();
  fl_font(sys.face, sys.size);
  LONG avg = averageCharWidthOfCurrentFont();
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
  // A window manager that tells its decorations before a window is shown:
  // its title bar and border are the frames' (a sizing border is as much
  // wider as the guess makes it).
  Decorations real;
  if (readFrameExtentsAnswer(question, real) && real.left == real.right && real.top >= real.left &&
      real.top + real.bottom < DisplayHeight(fl_display, fl_screen) / 2) {
    gMetrics.sizeBorder += real.left - gMetrics.dialogBorder;
    gMetrics.thinBorder = gMetrics.dialogBorder = real.left;
    gMetrics.titleBarHeight = real.top - real.left;
  }
  return true;
}

// The desktop is the monitor windows are placed on: its lower-left corner
// is the origin of the core's coordinates.
LONG FltkBackend::placementMonitorWidth() {
  return gPlacementMonitor.w;
}

LONG FltkBackend::placementMonitorHeight() {
  return gPlacementMonitor.h;
}

int placementMonitorWidth() {
  return gPlacementMonitor.w;
}

int centredOnPlacementMonitorX(int w) {
  return gPlacementMonitor.x + (gPlacementMonitor.w - w) / 2;
}

int centredOnPlacementMonitorY(int h) {
  return gPlacementMonitor.y + (gPlacementMonitor.h - h) / 2;
}

RECTL FltkBackend::monitorOf(const RECTL& r) {
  auto toDesktop = [](const ScreenRect& m) {
    LONG left = m.x - gPlacementMonitor.x, bottom = gPlacementMonitor.y + gPlacementMonitor.h - (m.y + m.h);
    return RECTL{left, bottom, left + m.w, bottom + m.h};
  };
  RECTL best = toDesktop(gPlacementMonitor);
  long long bestArea = 0;
  for (const ScreenRect& m : gMonitors) {
    RECTL d = toDesktop(m);
    long long w = std::min(d.xRight, r.xRight) - std::max(d.xLeft, r.xLeft);
    long long h = std::min(d.yTop, r.yTop) - std::max(d.yBottom, r.yBottom);
    if (w > 0 && h > 0 && w * h > bestArea) {
      bestArea = w * h;
      best = d;
    }
  }
  return best;
}

WindowMetrics FltkBackend::metrics() {
  return gMetrics;
}

void FltkBackend::beep(ULONG frequency, ULONG duration) {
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

double scale() {
  return gScale;
}

}  // namespace platform::fltk
