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
#include <FL/Fl.H>
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/api/system_services.h"
#include "platform/backends/fltk/fltk_internal.h"
#include "platform/window/window_input.h"

namespace platform::fltk {

namespace {

SmcConn gSession = nullptr;

void iceMessagesArrived(int, void* data) {
  auto* ice = static_cast<IceConn>(data);
  if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError && gSession != nullptr) {
    // The manager went away: the program runs on outside the session.
    SmcConn gone = gSession;
    gSession = nullptr;
    (void)SmcCloseConnection(gone, 0, nullptr);
  }
}

// libICE opens and closes the connection for libSM; its descriptor is
// watched while it is open.
void watchIceConnection(IceConn ice, IcePointer, Bool opening, IcePointer*) {
  const int fd = IceConnectionNumber(ice);
  if (opening)
    Fl::add_fd(fd, FL_READ, iceMessagesArrived, ice);
  else
    Fl::remove_fd(fd);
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

}  // namespace

void connectSessionManager() {
  const char* manager = std::getenv("SESSION_MANAGER");
  if (manager == nullptr || *manager == '\0') return;
  (void)IceSetIOErrorHandler(ignoreIceIoError);
  if (!IceAddConnectionWatch(watchIceConnection, nullptr)) return;
  SmcCallbacks callbacks{};
  callbacks.save_yourself.callback = saveYourself;
  callbacks.die.callback = die;
  callbacks.save_complete.callback = saveComplete;
  callbacks.shutdown_cancelled.callback = shutdownCancelled;
  char* clientId = nullptr;
  char error[256] = "";
  gSession = SmcOpenConnection(
      nullptr, nullptr, SmProtoMajor, SmProtoMinor,
      SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask,
      &callbacks, nullptr, &clientId, sizeof error, error);
  // No manager to be reached: the program runs outside the session.
  if (gSession == nullptr) return;
  std::free(clientId);
  setSessionProperties(gSession);
  std::atexit(closeSessionAtExit);
}

}  // namespace platform::fltk
