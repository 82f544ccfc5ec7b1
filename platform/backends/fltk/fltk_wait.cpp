// The clock, and the wait for the next event or the next due timer.
//
// The program sleeps until something happens: an X event, a due timer, a
// signal, a message from the session manager.  Nothing here is polled, so an
// idle program does not wake.  What the wait watches besides X:
// - SIGTERM, SIGHUP and SIGINT end the program the way its own Exit does.
//   Their handler only writes a byte to a pipe (the self-pipe), which the
//   wait watches; the end is asked of the core from there, outside the
//   handler.  A signal that the program was started with ignored (nohup)
//   stays ignored.  The handler stays in place to the end, so that a second
//   signal cannot cut the settings' save short.
// - A lost X connection (the server gone, the session over, xkill) ends the
//   program too, through the same teardown: Xlib is told not to exit, every
//   X call does nothing from then on, and the wait answers that no input will
//   come again, so the message loops end and the settings are written as at
//   any end.
// - The session manager's connection (fltk_session_client.cpp).
// Idle time, once a window has been drawn, goes to the session service's
// work (the desktop entries' index, and the standby process the next start
// runs in), a slice of under a millisecond before the next look at X, until
// it is done; then the wait sleeps again, until the next standby is due.
#define FL_INTERNALS 1
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/backends/fltk/fltk_internal.h"
#include "platform/session/idle_work.h"
#include "platform/window/window_input.h"

namespace platform::fltk {

namespace {

int gSignalPipe[2] = {-1, -1};
bool gDisplayLost = false;
bool gWindowDrawn = false;

// Well inside the millisecond an idle slice may hold the window: the budget
// is checked after each step, which is an entry file (some tens of
// microseconds) or a directory's next block of names (up to a few hundred).
constexpr uint64_t kIndexSliceMicroseconds = 400;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The whole of the signal handler: one byte into the pipe.  A full pipe
// already tells that a signal came.
void noteSignal(int) {
  const int saved = errno;
  const char byte = 0;
  (void)!write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

void signalArrived(int fd, void*) {
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
  inputEndRequest();
}

void catchEndingSignals() {
  if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default: the end
  struct sigaction catcher {};
  catcher.sa_handler = noteSignal;
  sigemptyset(&catcher.sa_mask);
  // Calls that a signal interrupts go on: the save in progress among them.
  catcher.sa_flags = SA_RESTART;
  for (int s : kEndingSignals) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    (void)sigaction(s, &catcher, nullptr);
  }
  Fl::add_fd(gSignalPipe[0], FL_READ, signalArrived);
}

// Xlib calls this once, from inside whichever call found the connection
// gone; what it returns to goes on with every later call doing nothing.
int noteDisplayLost(Display*) {
  gDisplayLost = true;
  return 0;
}

// Xlib's default here is to end the process, which would lose the settings.
void stayAfterDisplayLost(Display*, void*) {}

void watchEverythingOnce() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  catchEndingSignals();
  (void)XSetIOErrorHandler(noteDisplayLost);
  if (fl_display != nullptr) XSetIOErrorExitHandler(fl_display, stayAfterDisplayLost, nullptr);
  connectSessionManager();
  startSessionIdleWork();
}

}  // namespace

void noteWindowDrawn() {
  gWindowDrawn = true;
}

uint64_t FltkBackend::now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

bool FltkBackend::waitForInput(uint64_t deadlineMs) {
  if (gDisplayLost) return false;
  watchEverythingOnce();
  // Pull-downs the core asked for before their frame was shown.
  syncPullDowns(false);
  // What is damaged is drawn now rather than at the start of the wait, so
  // that a window drawn for the first time can be given the focus before
  // the program sleeps.
  Fl::flush();
  giveFocusWhenMapped();
  if (gWindowDrawn && sessionIdleWorkPending()) doSessionIdleWork(kIndexSliceMicroseconds);
  uint64_t t = now();
  // Idle work to come: more of the index to build (only a look at what has
  // come), or a standby process to make a little later.
  const uint64_t idleWorkIn = gWindowDrawn ? sessionIdleWorkDueInMs() : UINT64_MAX;
  if (idleWorkIn != UINT64_MAX && (deadlineMs == UINT64_MAX || t + idleWorkIn < deadlineMs))
    deadlineMs = t + idleWorkIn;
  double wait = 1e20;  // FLTK waits without a limit
  if (deadlineMs != UINT64_MAX) wait = deadlineMs > t ? double(deadlineMs - t) / 1000.0 : 0.0;
  // The file chooser and the help viewer are looked at after each wake, so
  // that even their own dialogs never nest a loop of FLTK's inside the
  // core's; what changes them is always an event, which ends the wait.
  if (!gDisplayLost) Fl::wait(wait);
  if (gDisplayLost) return false;
  pollFileChooser();
  giveFocusWhenMapped();
  return !gDisplayLost;
}

}  // namespace platform::fltk
