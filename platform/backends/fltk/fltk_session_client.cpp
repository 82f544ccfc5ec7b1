// Taking part in an X session (XSMP, through libSM and libICE) where the
// desktop has a session manager ($SESSION_MANAGER): asked to save itself,
// the program saves what it keeps (WM_SAVEAPPLICATION to its main windows)
// and says when it is done; told to die, it ends the way its own Exit ends
// it.  The manager's connection is watched by the same wait as X.  Without a
// session manager nothing here happens.
//
// The program examines no command-line arguments, so it cannot take back a
// client id after a restart; it asks the manager never to restart it
// (SmRestartNever), and the manager only saves and ends it.
//
// A manager is never waited for.  libSM's opening of the connection blocks
// until the manager has answered three times, and one that accepts and never
// answers (hung, or at a login that has not finished) would hold the program
// for as long: so the opening runs in a thread of its own, libSM's only user
// until it is done, and the program runs meanwhile.  An answer that has not
// come within a second is given up on with one line on standard error, and
// the program runs on outside the session (the thread is left to wait; if
// the manager answers after all, the connection is closed at once).  Once
// connected, the socket's reads and writes time out after a second, so that a
// manager that stops in the middle of a message breaks the connection rather
// than the program.
#include <FL/Fl.H>
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>

#include "platform/api/system_services.h"
#include "platform/backends/fltk/fltk_internal.h"
#include "platform/window/window_input.h"

namespace platform::fltk {

namespace {

SmcConn gSession = nullptr;

constexpr double kAnswerSeconds = 1.0;

// The opening in its thread: its outcome, and the pipe that tells the
// program's own thread it is there.
enum class Opening { NotAsked, Waiting, GivenUp };
Opening gOpening = Opening::NotAsked;
int gOpenedPipe[2] = {-1, -1};
std::atomic<SmcConn> gOpened = nullptr;  // written by the opening thread before its byte
thread_local bool gOpeningThread = false;

void iceMessagesArrived(int, void* data) {
  auto* ice = static_cast<IceConn>(data);
  if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError && gSession != nullptr) {
    // The manager went away: the program runs on outside the session.
    SmcConn gone = gSession;
    gSession = nullptr;
    (void)SmcCloseConnection(gone, 0, nullptr);
  }
}

// libICE closes the connection for libSM; its descriptor, watched from the
// moment the opening is done (connected()), is let go then.  Inside the
// opening thread nothing is watched yet, and the toolkit is not to be
// touched from there.
void watchIceConnection(IceConn ice, IcePointer, Bool opening, IcePointer*) {
  if (opening || gOpeningThread) return;
  Fl::remove_fd(IceConnectionNumber(ice));
}

// libICE's own handler ends the process when the manager's connection
// breaks; here the break is found where the messages are read.
void ignoreIceIoError(IceConn) {}

std::string ownExecutable() {
  char path[CCHMAXPATH];
  if (DosQueryModuleName(0, sizeof path, path) != NO_ERROR) return "tarvo";
  return path;
}

// What every client tells the manager: how it is started again (though it
// asks not to be) and whose it is.
void setSessionProperties(SmcConn session) {
  static std::string program = ownExecutable();
  static std::string user = std::to_string(getuid());
  static std::string process = std::to_string(getpid());
  static char restartStyle = SmRestartNever;
  SmPropValue programValue{int(program.size()), program.data()};
  SmPropValue userValue{int(user.size()), user.data()};
  SmPropValue processValue{int(process.size()), process.data()};
  SmPropValue styleValue{1, &restartStyle};
  char listOf[] = SmLISTofARRAY8, array[] = SmARRAY8, card8[] = SmCARD8;
  char programName[] = SmProgram, restart[] = SmRestartCommand, clone[] = SmCloneCommand, userId[] = SmUserID,
       processId[] = SmProcessID, hint[] = SmRestartStyleHint;
  SmProp properties[] = {
      {programName, array, 1, &programValue}, {restart, listOf, 1, &programValue},
      {clone, listOf, 1, &programValue},      {userId, array, 1, &userValue},
      {processId, array, 1, &processValue},   {hint, card8, 1, &styleValue},
  };
  SmProp* list[std::size(properties)];
  for (size_t i = 0; i < std::size(properties); ++i) list[i] = &properties[i];
  SmcSetProperties(session, int(std::size(list)), list);
}

void saveDone(void* session, bool saved) {
  if (session == gSession) SmcSaveYourselfDone(gSession, saved ? True : False);
}

void saveYourself(SmcConn session, SmPointer, int, Bool, int, Bool) {
  inputSaveRequest(saveDone, session);
}

void die(SmcConn, SmPointer) {
  inputEndRequest();
}

void saveComplete(SmcConn, SmPointer) {}
void shutdownCancelled(SmcConn, SmPointer) {}

void closeSessionAtExit() {
  if (gSession == nullptr) return;
  SmcConn session = gSession;
  gSession = nullptr;
  (void)SmcCloseConnection(session, 0, nullptr);
}

// The opening thread's whole work: libSM's blocking open, then one byte.
void openConnection() {
  gOpeningThread = true;
  SmcCallbacks callbacks{};
  callbacks.save_yourself.callback = saveYourself;
  callbacks.die.callback = die;
  callbacks.save_complete.callback = saveComplete;
  callbacks.shutdown_cancelled.callback = shutdownCancelled;
  char* clientId = nullptr;
  char error[256] = "";
  gOpened = SmcOpenConnection(
      nullptr, nullptr, SmProtoMajor, SmProtoMinor,
      SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask,
      &callbacks, nullptr, &clientId, sizeof error, error);
  std::free(clientId);
  const char byte = 0;
  (void)!write(gOpenedPipe[1], &byte, 1);  // a full pipe cannot be: one byte is ever written
}

void limitWaits(int fd) {
  timeval limit{1, 0};
  (void)setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);  // unlimited if refused, as before
  (void)setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

void giveUpWaiting(void*) {
  if (gOpening != Opening::Waiting) return;
  gOpening = Opening::GivenUp;
  std::fprintf(stderr, "tarvo: the session manager did not answer within a second; running without it\n");
}

// The opening thread is done: the program joins the session, or, when it
// gave up waiting, closes what came too late.
void connected(int fd, void*) {
  // The thread wrote its one byte and ended.
  Fl::remove_fd(fd);
  close(gOpenedPipe[0]);
  close(gOpenedPipe[1]);
  SmcConn opened = gOpened.load();
  const bool late = gOpening == Opening::GivenUp;
  gOpening = Opening::NotAsked;
  Fl::remove_timeout(giveUpWaiting);
  // No manager to be reached: the program runs outside the session.
  if (opened == nullptr) return;
  if (late) {
    (void)SmcCloseConnection(opened, 0, nullptr);
    return;
  }
  gSession = opened;
  IceConn ice = SmcGetIceConnection(gSession);
  limitWaits(IceConnectionNumber(ice));
  Fl::add_fd(IceConnectionNumber(ice), FL_READ, iceMessagesArrived, ice);
  setSessionProperties(gSession);
  std::atexit(closeSessionAtExit);
}

}  // namespace

void connectSessionManager() {
  const char* manager = std::getenv("SESSION_MANAGER");
  if (manager == nullptr || *manager == '\0') return;
  (void)IceSetIOErrorHandler(ignoreIceIoError);
  if (!IceAddConnectionWatch(watchIceConnection, nullptr)) return;
  if (pipe2(gOpenedPipe, O_CLOEXEC) != 0) return;  // no session then, as without a manager
  // The thread takes none of the program's signals: their handler's pipe is
  // read by this thread.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    std::thread(openConnection).detach();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    close(gOpenedPipe[0]);
    close(gOpenedPipe[1]);
    return;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  gOpening = Opening::Waiting;
  Fl::add_fd(gOpenedPipe[0], FL_READ, connected);
  Fl::add_timeout(kAnswerSeconds, giveUpWaiting);
}

}  // namespace platform::fltk
