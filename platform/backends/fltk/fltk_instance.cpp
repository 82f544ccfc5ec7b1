// One running Tarvo per display and set of settings files, the way X
// managers find each other (ICCCM's manager selections, as xsettings does):
// the running program owns a selection named after its key on the screen, and
// a later start that finds an owner sends it one client message and ends.
// The X server drops the selection when its owner's connection closes, so a
// program that crashed never blocks the next start, and there is no file or
// socket of our own to go stale.
//
// The request is outside input: any client of the display can send it.  It
// is taken only in its one form (our type, format 32, to the window that owns
// the selection, naming that selection), and all it can do is bring the
// window up; its time is used for the focus, which the X server and the
// window manager judge for themselves.
#define FL_INTERNALS 1
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/backends/fltk/fltk_internal.h"
#include "platform/session/startup_notification.h"
#include "platform/window/window_input.h"

namespace platform::fltk {

namespace {

// The connection: opened here, before the toolkit's, which then takes it.
Display* gDisplay = nullptr;
int gScreen = 0;
Display* gEarlyDisplay = nullptr;  // not yet handed to the toolkit
::Window gOwner = None;            // our selection window: unmapped, never shown
Atom gSelection = None;            // the instance's selection, _TARVO_<key hash>_S<screen>
Atom gRequest = None;              // the request's type
Time gRequestTime = 0;             // the time of the request being answered, 0 when none
::Window gPresented = None;        // a window presented before it was mapped

// FNV-1a, 64 bits: a name that is the same for every build of the program
// (std::hash is not, between standard libraries), short and free of the
// path's bytes, which an atom name would otherwise carry to every client.
uint64_t keyHash(std::string_view key) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Asks for the server's time: a change to a property of our own window comes
// back as an event with the server's time on it, read by serverTimeAsked
// once a later request's reply has come (the event comes before it).
void askServerTime(::Window window) {
  XChangeProperty(gDisplay, window, gRequest, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
}

Time serverTimeAsked(::Window window) {
  XEvent e;
  if (!XCheckTypedWindowEvent(gDisplay, window, PropertyNotify, &e))
    XWindowEvent(gDisplay, window, PropertyChangeMask, &e);
  return e.xproperty.time;
}

// The time the launcher gave this start, from the "_TIME<n>" that ends a
// DESKTOP_STARTUP_ID (the time of the key press or click that started it),
// else 0.
Time launchTime(const char* id) {
  if (id == nullptr) return 0;
  const char* t = std::strstr(id, "_TIME");
  if (t == nullptr) return 0;
  for (const char* next; (next = std::strstr(t + 1, "_TIME")) != nullptr;) t = next;
  t += 5;
  if (*t < '0' || *t > '9') return 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(t, &end, 10);
  if (*end != '\0' || value == 0 || value > 0xFFFFFFFFull) return 0;
  return static_cast<Time>(value);
}

bool gSendFailed = false;
int noteSendFailure(Display*, XErrorEvent*) {
  gSendFailed = true;
  return 0;
}

// Sends the request to the window that owns the selection.  The owner may
// end between the look-up and the send; the error that gives is caught here
// and reported as false.
bool sendRequest(::Window owner, Time time) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = gDisplay;
  e.xclient.window = owner;
  e.xclient.message_type = gRequest;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(time);
  e.xclient.data.l[1] = static_cast<long>(gSelection);
  XSync(gDisplay, False);
  gSendFailed = false;
  auto* previous = XSetErrorHandler(noteSendFailure);
  XSendEvent(gDisplay, owner, False, NoEventMask, &e);
  XSync(gDisplay, False);
  XSetErrorHandler(previous);
  return !gSendFailed;
}

// Tells the clients that watch for managers (ICCCM's MANAGER message on the
// root window) that the selection has an owner now.
void announceOwner(Time time) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = gDisplay;
  e.xclient.window = RootWindow(gDisplay, gScreen);
  e.xclient.message_type = XInternAtom(gDisplay, "MANAGER", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(time);
  e.xclient.data.l[1] = static_cast<long>(gSelection);
  e.xclient.data.l[2] = static_cast<long>(gOwner);
  XSendEvent(gDisplay, RootWindow(gDisplay, gScreen), False, StructureNotifyMask, &e);
}

void sendActiveWindow(::Window xid, Time time) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = gDisplay;
  e.xclient.window = xid;
  e.xclient.message_type = XInternAtom(gDisplay, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // from an application
  e.xclient.data.l[1] = static_cast<long>(time);
  e.xclient.data.l[2] = 0;
  XSendEvent(gDisplay, RootWindow(gDisplay, gScreen), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &e);
}

// The window manager is asked to activate the window with the request's
// time, which its focus-stealing prevention weighs against the user's last
// action elsewhere; the X focus is set with the same time, which the server
// takes when nothing newer moved the focus (and the window is viewable,
// else it would be an error).
void present(::Window xid, Time time) {
  if (gWindowManager) sendActiveWindow(xid, time);
  XWindowAttributes a;
  if (XGetWindowAttributes(gDisplay, xid, &a) && a.map_state == IsViewable)
    XSetInputFocus(gDisplay, xid, RevertToParent, time);
  else
    gPresented = xid;
  XFlush(gDisplay);
}

// Sees each X event before FLTK, which would take a request for our
// selection for one of its own (it answers PRIMARY's text) and a loss of it
// for the loss of the clipboard.
int watchInstanceEvents(void* xevent, void*) {
  auto* e = static_cast<XEvent*>(xevent);
  switch (e->type) {
    case ClientMessage:
      if (e->xclient.window != gOwner || e->xclient.message_type != gRequest) return 0;
      if (e->xclient.format == 32 && static_cast<Atom>(e->xclient.data.l[1]) == gSelection) {
        gRequestTime = static_cast<Time>(static_cast<unsigned long>(e->xclient.data.l[0]) & 0xFFFFFFFFul);
        inputComeForward();
      }
      return 1;
    case SelectionRequest: {
      if (e->xselectionrequest.selection != gSelection) return 0;
      // Nothing to convert: the owner itself is the answer.
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = e->xselectionrequest.requestor;
      reply.xselection.selection = e->xselectionrequest.selection;
      reply.xselection.target = e->xselectionrequest.target;
      reply.xselection.property = None;
      reply.xselection.time = e->xselectionrequest.time;
      XSendEvent(gDisplay, e->xselectionrequest.requestor, False, NoEventMask, &reply);
      return 1;
    }
    case SelectionClear:
      // Another client took the selection: later starts find it, not us.
      return e->xselectionclear.selection == gSelection ? 1 : 0;
    case MapNotify:
      if (gPresented != None && e->xmap.window == gPresented) {
        XSetInputFocus(gDisplay, gPresented, RevertToParent, gRequestTime ? gRequestTime : CurrentTime);
        gPresented = None;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

bool FltkBackend::claimInstance(const char* key) {
  beginFontSetUp();
  if (gEarlyDisplay == nullptr && gDisplay == nullptr) gEarlyDisplay = XOpenDisplay(nullptr);
  if (gEarlyDisplay == nullptr) return true;  // open says why
  gDisplay = gEarlyDisplay;
  gScreen = DefaultScreen(gDisplay);
  char name[48];
  std::snprintf(name, sizeof name, "_TARVO_%016llx_S%d", static_cast<unsigned long long>(keyHash(key)),
                gScreen);
  // The atoms of the rest of start-up come in the same round trip.
  internAtomsAtOnce(gDisplay, name);
  gSelection = XInternAtom(gDisplay, name, False);
  gRequest = XInternAtom(gDisplay, "_TARVO_COME_FORWARD", False);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = PropertyChangeMask;
  gOwner = XCreateWindow(gDisplay, RootWindow(gDisplay, gScreen), -100, -100, 1, 1, 0, CopyFromParent,
                         InputOnly, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  askServerTime(gOwner);
  Time now = 0;  // the server's, with the first look at the owner
  // The look and the take are one step for the server, so that of two
  // starts at the same moment exactly one runs.  An owner that ends before
  // our request reaches it is looked for again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    XGrabServer(gDisplay);
    const ::Window owner = XGetSelectionOwner(gDisplay, gSelection);
    if (now == 0) now = serverTimeAsked(gOwner);
    if (owner == None) XSetSelectionOwner(gDisplay, gSelection, gOwner, now);
    XUngrabServer(gDisplay);
    if (owner == None) {
      if (XGetSelectionOwner(gDisplay, gSelection) != gOwner) continue;
      announceOwner(now);
      XFlush(gDisplay);
      Fl::add_system_handler(watchInstanceEvents, nullptr);
      return true;
    }
    const char* startupId = std::getenv("DESKTOP_STARTUP_ID");
    const Time launched = launchTime(startupId);
    if (!sendRequest(owner, launched != 0 ? launched : now)) continue;
    // No window of this start will ever show: its launcher's feedback ends
    // here rather than at its time-out.
    if (startupId != nullptr && isUsableStartupId(startupId)) endStartupSequence(gDisplay, startupId);
    XCloseDisplay(gDisplay);
    gDisplay = gEarlyDisplay = nullptr;
    gOwner = None;
    awaitFontSetUp();  // this start ends: nothing of it runs on meanwhile
    return false;
  }
  // The selection changed hands more often than it should: this start runs
  // as if it were alone rather than not at all.
  return true;
}

Display* takeEarlyDisplay() {
  Display* d = gEarlyDisplay;
  gEarlyDisplay = nullptr;
  return d;
}

void FltkBackend::presentWindow(HWND topLevel) {
  TopWindow* top = topWindowOf(topLevel);
  const Time time = gRequestTime != 0 ? gRequestTime : CurrentTime;
  gRequestTime = 0;
  if (top == nullptr || !top->shown() || gDisplay == nullptr) return;
  raiseWithOwned(topLevel);
  present(fl_xid(top), time);
}

}  // namespace platform::fltk
