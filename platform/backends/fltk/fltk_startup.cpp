// Startup notification on the display: the "new:" message of a start on the
// root window before the program starts, and its "remove:" when the program
// exits before it has ended the sequence itself, or when it has not within
// kStartupTimeoutMs.  While a sequence is open the backend listens on the
// root window for the program's (or the window manager's) own "remove:".
//
// The sequence this program was started with ends the same way: its id goes
// onto the first top-level as _NET_STARTUP_ID before the map, for the window
// manager, and its "remove:" follows the map.
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/fltk/fltk_internal.h"
#include "platform/session/startup_messages.h"
#include "platform/session/startup_notification.h"

namespace platform::fltk {
namespace {

struct OpenSequence {
  std::string id;
  int processFd = -1;  // a pidfd of the started program, -1 when none
};

std::vector<std::unique_ptr<OpenSequence>> gOpen;
StartupMessageAssembler gAssembler;
Time gLastActionTime = 0;
bool gAddedRootMask = false;  // PropertyChangeMask on the root window is ours
std::string gOwnId;           // the sequence this start was launched with, empty when none or ended
::Window gOwnWindow = None;   // the window that carries it, until it maps

::Window rootWindow() {
  return RootWindow(fl_display, fl_screen);
}

Atom beginAtom() {
  return XInternAtom(fl_display, "_NET_STARTUP_INFO_BEGIN", False);
}
Atom moreAtom() {
  return XInternAtom(fl_display, "_NET_STARTUP_INFO", False);
}

// A message goes as client messages to the root window, from a window of
// its own that exists only to tell this message's pieces from others'.  The
// connection is the toolkit's, or one opened before it (a start that ends
// before its display is set up).
void sendMessage(const std::string& text, Display* display = fl_display) {
  const ::Window root = display == fl_display ? rootWindow() : DefaultRootWindow(display);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const ::Window sender = XCreateWindow(display, root, -100, -100, 1, 1, 0, CopyFromParent, InputOnly,
                                        CopyFromParent, CWOverrideRedirect, &attributes);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = sender;
  event.xclient.format = 8;
  const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False),
             more = XInternAtom(display, "_NET_STARTUP_INFO", False);
  bool first = true;
  for (const std::string& piece : startupMessagePieces(text)) {
    event.xclient.message_type = first ? begin : more;
    first = false;
    std::memcpy(event.xclient.data.b, piece.data(), sizeof event.xclient.data.b);
    XSendEvent(display, root, False, PropertyChangeMask, &event);
  }
  XDestroyWindow(display, sender);
}

// The messages others send reach the clients that listen for property
// changes on the root window; that is asked only while a sequence is open,
// as the root window's properties change all the time.
void listenOnRoot(bool listen) {
  XWindowAttributes attributes;
  if (listen && !gAddedRootMask && XGetWindowAttributes(fl_display, rootWindow(), &attributes) &&
      !(attributes.your_event_mask & PropertyChangeMask)) {
    XSelectInput(fl_display, rootWindow(), attributes.your_event_mask | PropertyChangeMask);
    gAddedRootMask = true;
  } else if (!listen && gAddedRootMask) {
    if (XGetWindowAttributes(fl_display, rootWindow(), &attributes))
      XSelectInput(fl_display, rootWindow(), attributes.your_event_mask & ~PropertyChangeMask);
    gAddedRootMask = false;
  }
}

OpenSequence* findOpen(const std::string& id) {
  for (auto& sequence : gOpen)
    if (sequence->id == id) return sequence.get();
  return nullptr;
}

void onTimeout(void* sequence);

// Ends the sequence: with a "remove:" of ours unless it was ended already.
void closeSequence(OpenSequence* sequence, bool sendRemove) {
  if (sendRemove) sendMessage(startupMessageText("remove", {{"ID", sequence->id}}));
  if (sequence->processFd >= 0) {
    Fl::remove_fd(sequence->processFd);
    (void)close(sequence->processFd);  // a pidfd: nothing to lose
  }
  Fl::remove_timeout(onTimeout, sequence);
  gOpen.erase(std::remove_if(gOpen.begin(), gOpen.end(), [&](const auto& s) { return s.get() == sequence; }),
              gOpen.end());
  if (gOpen.empty()) listenOnRoot(false);
  XFlush(fl_display);
}

void onTimeout(void* sequence) {
  closeSequence(static_cast<OpenSequence*>(sequence), true);
}

void onProcessExit(int, void* sequence) {
  closeSequence(static_cast<OpenSequence*>(sequence), true);
}

// Sees each X event before FLTK: notes the time of the user's key presses
// and clicks, and takes in startup messages while a sequence is open.
int noteStartupEvents(void* xevent, void*) {
  const auto* e = static_cast<const XEvent*>(xevent);
  switch (e->type) {
    case KeyPress:
      gLastActionTime = e->xkey.time;
      return 0;
    case ButtonPress:
    case ButtonRelease:
      gLastActionTime = e->xbutton.time;
      return 0;
    case MapNotify:
      if (gOwnWindow != None && e->xmap.window == gOwnWindow) {
        sendMessage(startupMessageText("remove", {{"ID", gOwnId}}));
        XFlush(fl_display);
        gOwnId.clear();
        gOwnWindow = None;
      }
      return 0;
    case ClientMessage:
      break;
    default:
      return 0;
  }
  if (gOpen.empty() || e->xclient.format != 8) return 0;
  const bool first = e->xclient.message_type == beginAtom();
  if (!first && e->xclient.message_type != moreAtom()) return 0;
  const std::optional<std::string> text =
      gAssembler.add(e->xclient.window, first, std::string_view(e->xclient.data.b, sizeof e->xclient.data.b));
  if (!text) return 1;
  const std::optional<StartupMessage> message = parseStartupMessage(*text);
  if (message && message->type == "remove") {
    auto id = message->keys.find("ID");
    if (id != message->keys.end())
      if (OpenSequence* sequence = findOpen(id->second)) closeSequence(sequence, false);
  }
  return 1;
}

class DisplayStartupNotifier final : public StartupNotifier {
 public:
  uint32_t userActionTime() override { return static_cast<uint32_t>(gLastActionTime); }

  void beginStartup(const StartupSequence& s) override {
    std::vector<std::pair<std::string, std::string>> keys = {
        {"ID", s.id}, {"NAME", s.name}, {"SCREEN", std::to_string(fl_screen)}, {"BIN", s.binary}};
    if (!s.icon.empty()) keys.emplace_back("ICON", s.icon);
    if (!s.wmClass.empty()) keys.emplace_back("WMCLASS", s.wmClass);
    listenOnRoot(true);
    gOpen.push_back(std::make_unique<OpenSequence>(OpenSequence{s.id}));
    sendMessage(startupMessageText("new", keys));
    // The server has the message before the program can show a window.
    XSync(fl_display, False);
  }

  void watchStartup(const std::string& id, pid_t pid) override {
    OpenSequence* sequence = findOpen(id);
    if (sequence == nullptr) return;  // ended already
    // The launcher is not the program's parent, so a pidfd, which any
    // process may hold, tells of its exit.  A kernel without pidfds leaves
    // the time-out alone to end the sequence.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0 && errno == ESRCH) {
      closeSequence(sequence, true);  // gone already
      return;
    }
    if (fd >= 0) {
      sequence->processFd = fd;
      Fl::add_fd(fd, FL_READ, onProcessExit, sequence);
    }
    Fl::add_timeout(kStartupTimeoutMs / 1000.0, onTimeout, sequence);
  }

  void endStartup(const std::string& id) override {
    if (OpenSequence* sequence = findOpen(id)) closeSequence(sequence, true);
  }
};

}  // namespace

void endStartupSequence(Display* display, const std::string& id) {
  sendMessage(startupMessageText("remove", {{"ID", id}}), display);
  XFlush(display);
}

void markOwnStartup(::Window xid) {
  if (gOwnId.empty() || gOwnWindow != None) return;
  gOwnWindow = xid;
  // Both atoms are in Xlib's cache since the display opened: no round trip
  // before the map.
  XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_STARTUP_ID", False),
                  XInternAtom(fl_display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(gOwnId.data()), static_cast<int>(gOwnId.size()));
}

void startStartupNotification() {
  static DisplayStartupNotifier notifier;
  if (const char* id = std::getenv("DESKTOP_STARTUP_ID"); id != nullptr && *id != '\0') {
    if (isUsableStartupId(id))
      gOwnId = id;
    else
      std::fputs("tarvo: DESKTOP_STARTUP_ID is not a startup id; its sequence is left to time out\n", stderr);
  }
  Fl::add_system_handler(noteStartupEvents, nullptr);
  setStartupNotifier(&notifier);
}

}  // namespace platform::fltk
