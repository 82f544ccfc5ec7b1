// The real session manager: what DosStartSession does on this machine.
//
// A request becomes one process: the program itself for graphical sessions,
// or a terminal emulator running it for text sessions.  Everything that can
// be refused is checked before anything starts (the program's file, the
// argument text, the terminal), so the return code tells the whole story and
// no terminal flashes open for a program that cannot run.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/session/argument_words.h"
#include "platform/session/desktop_entries.h"
#include "platform/session/process_spawn.h"
#include "platform/session/program_kind.h"
#include "platform/session/program_lookup.h"
#include "platform/session/script_check.h"
#include "platform/session/session_errors.h"
#include "platform/session/session_starter.h"
#include "platform/session/startup_notification.h"
#include "platform/session/systemd_scope.h"
#include "platform/session/terminal_finder.h"
#include "platform/session/unreadable_program.h"

namespace platform {
namespace {

// Offsets of the fields in the platform's own 60-byte form of the record;
// Length says how much of it the caller filled, and nothing past it is read.
constexpr USHORT kPgmControlEnd = 42;
constexpr USHORT kObjectBuffLenEnd = 60;

enum class SessionMode { Direct, Terminal, TerminalFullScreen, Decide };

// The session types this machine can honour and what each becomes.  The two
// text session types the callers never ask for (1 and 2) are the text
// sessions they always were; types of other machines are refused.
bool sessionModeFor(USHORT sessionType, SessionMode& mode) {
  switch (sessionType) {
    case SSF_TYPE_DEFAULT:
      mode = SessionMode::Decide;
      return true;
    case SSF_TYPE_PM:
      mode = SessionMode::Direct;
      return true;
    case SSF_TYPE_WINDOWABLEVIO:
    case SSF_TYPE_WINDOWEDVDM:
      mode = SessionMode::Terminal;
      return true;
    case SSF_TYPE_FULLSCREEN:
    case SSF_TYPE_VDM:
      mode = SessionMode::TerminalFullScreen;
      return true;
    default:
      return false;
  }
}

// A session starts in the home directory; without a usable one, in "/", so
// that a missing home is not reported as a missing program.
std::string sessionDirectory(const std::string& home) {
  struct stat st;
  if (!home.empty() && stat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(home.c_str(), X_OK) == 0)
    return home;
  return "/";
}

std::string commandInterpreter() {
  const char* shell = std::getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

// The failure detail the platform leaves in the caller's object buffer: the
// name of what could not be started, cut to the buffer and always ended.
void reportFailedObject(const STARTDATA& request, const std::string& object) {
  if (request.Length < kObjectBuffLenEnd || request.ObjectBuffer == nullptr || request.ObjectBuffLen == 0)
    return;
  const size_t room = request.ObjectBuffLen - 1;
  const size_t length = object.size() < room ? object.size() : room;
  std::memcpy(request.ObjectBuffer, object.data(), length);
  request.ObjectBuffer[length] = '\0';
}

class RealSessionStarter : public SessionStarter {
 public:
  APIRET startSession(const STARTDATA& request, ULONG* sessionId, PID* processId) override {
    const DesktopEntryReading oneReading;  // the program's entries, read once for the whole start
    std::string failedObject;
    const APIRET code = start(request, sessionId, processId, failedObject);
    if (code != NO_ERROR) reportFailedObject(request, failedObject);
    return code;
  }

 private:
  APIRET start(const STARTDATA& request, ULONG* sessionId, PID* processId, std::string& failedObject) {
    if (request.Length < STARTDATA_MIN_LENGTH || request.PgmName == nullptr) return ERROR_INVALID_PARAMETER;
    std::string name = request.PgmName;
    failedObject = name;
    SessionMode mode;
    if (!sessionModeFor(request.SessionType, mode)) return ERROR_INVALID_PARAMETER;
    const USHORT control = request.Length >= kPgmControlEnd ? request.PgmControl : 0;

    const std::string home = homeDirectory();
    const std::string searchPath = programSearchPath();

    if (name.empty()) {
      // No program: the user's command interpreter, which only a terminal
      // can show.
      if (mode == SessionMode::Direct) return ERROR_INVALID_PARAMETER;
      if (mode == SessionMode::Decide) mode = SessionMode::Terminal;
      name = commandInterpreter();
      failedObject = name;
    }
    name = expandHomeInProgramName(name, home);
    const ProgramLookup program = lookUpProgram(name, searchPath, home);
    if (program.code != NO_ERROR) return program.code;

    const char* inputs = reinterpret_cast<const char*>(request.PgmInputs);
    std::optional<std::vector<std::string>> words =
        splitArgumentWords(inputs ? std::string(inputs) : std::string(), home);
    if (!words) return ERROR_INVALID_PARAMETER;

    if (mode == SessionMode::Decide)
      mode =
          programKind(program.path) == ProgramKind::Graphical ? SessionMode::Direct : SessionMode::Terminal;

    std::string path;
    std::vector<std::string> argv;
    if (mode == SessionMode::Direct) {
      // exec would start a script the user may not read, and its
      // interpreter would fail where nobody sees it.
      if (APIRET unreadable = unreadableProgramError(program.path)) return unreadable;
      path = program.path;
      argv.push_back(name);
      argv.insert(argv.end(), words->begin(), words->end());
    } else {
      // The terminal would start fine and only then fail to run the program.
      if (APIRET format = executableFormatError(program.path, home)) return format;
      const TerminalChoice terminal = findTerminal(searchPath, home);
      if (terminal.path.empty()) {
        failedObject = "terminal";
        return ERROR_FILE_NOT_FOUND;
      }
      // A terminal without a full-screen option still gets the maximized
      // window the request asks for.
      TerminalWindow window = TerminalWindow::Normal;
      if (mode == SessionMode::TerminalFullScreen && !terminal.style.fullScreen.empty())
        window = TerminalWindow::FullScreen;
      else if (control & SSF_CONTROL_MAXIMIZE)
        window = TerminalWindow::Maximized;
      const std::string title = request.PgmTitle ? request.PgmTitle : "";
      path = terminal.path;
      argv = terminalCommand(terminal, title, window, program.path, *words);
      failedObject = terminal.path;
    }

    // The sequence is announced before the program can show a window.
    StartupNotifier* notifier = startupNotifier();
    const std::optional<StartupSequence> startup =
        notifier ? startupSequenceFor(path, argv[0], notifier->userActionTime()) : std::nullopt;
    std::vector<std::string> added;
    if (startup) {
      notifier->beginStartup(*startup);
      added.push_back("DESKTOP_STARTUP_ID=" + startup->id);
      // A Wayland program learns the sequence from the activation token,
      // which takes the same id on a desktop whose X windows and Wayland
      // windows share one compositor (XWayland), as GLib's launches give it.
      if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland != nullptr && *wayland != '\0')
        added.push_back("XDG_ACTIVATION_TOKEN=" + startup->id);
    }
    pid_t started = 0;
    if (int error = spawnIndependentProcess(path, argv, sessionDirectory(home), added, &started)) {
      if (startup) notifier->endStartup(startup->id);
      return sessionErrorFromErrno(error);
    }
    if (startup) notifier->watchStartup(startup->id, started);
    requestProgramScope(started, program.path);
    // The process leads its own session, so its id is the session's id too.
    if (sessionId) *sessionId = static_cast<ULONG>(started);
    if (processId) *processId = static_cast<PID>(started);
    return NO_ERROR;
  }
};

}  // namespace

SessionStarter& realSessionStarter() {
  static RealSessionStarter starter;
  return starter;
}

}  // namespace platform
