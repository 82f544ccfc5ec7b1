// Nothing lighter than a traced exec answers this question.  The file cannot
// be read, so its first bytes cannot be looked at; the start's own error pipe
// reports only a failed exec, and a script that may not be read passes exec
// (the kernel reads its "#!" line itself) and fails later, in its interpreter,
// inside a terminal that has opened by then.  Only exec knows what it loaded,
// and only a stop at exec's end keeps the loaded program from running.
#include "platform/session/unreadable_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/session/session_errors.h"

namespace platform {
namespace {

// How the probe child tells the launcher why it did not reach exec's end.
enum ProbeReport : int { kProbeUntraceable = 1, kProbeExecFailed = 2 };

struct ProbeMessage {
  int kind;
  int error;
};

void writeProbeMessage(int fd, ProbeReport kind, int error) {
  const ProbeMessage message{kind, error};
  while (write(fd, &message, sizeof message) < 0 && errno == EINTR) {
  }
}

pid_t waitForChild(pid_t child, int* status) {
  pid_t got;
  do {
    got = waitpid(child, status, __WALL);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Ends a traced probe child; it is stopped, so only SIGKILL moves it.
void endProbe(pid_t child) {
  (void)kill(child, SIGKILL);
  int status = 0;
  while (waitForChild(child, &status) == child && !WIFEXITED(status) && !WIFSIGNALED(status)) {
  }
}

// Whether cmdline, the argument block of the probe after its exec, still
// begins with path: the kernel loaded the file itself.  For a script (or a
// format that the kernel hands to an interpreter) the interpreter's name
// comes first, and the file's own name only after it.
bool loadedItself(pid_t child, const std::string& path) {
  const std::string name = "/proc/" + std::to_string(child) + "/cmdline";
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // cannot tell: left to exec, as before
  std::string head(path.size() + 1, '\0');
  size_t filled = 0;
  while (filled < head.size()) {
    const ssize_t got = read(fd, head.data() + filled, head.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  (void)close(fd);  // read-only
  return filled == head.size() && head.compare(0, path.size(), path) == 0 && head.back() == '\0';
}

// Asks exec whether a program that may not be read runs: a traced child
// stops at exec's end, before the program's first instruction.
APIRET probeUnreadableProgram(const std::string& path) {
  // Everything the child needs is made before the fork: between fork and
  // exec it makes system calls only.
  std::string pathCopy = path;
  char* const argv[] = {pathCopy.data(), nullptr};
  char* const envp[] = {nullptr};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return NO_ERROR;
  const pid_t child = fork();
  if (child < 0) {
    (void)close(report[0]);  // unused: no child
    (void)close(report[1]);
    return NO_ERROR;
  }
  if (child == 0) {
    (void)close(report[0]);
    // Untraced, exec would run the program: then there is no probe at all.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || raise(SIGSTOP) != 0) {
      writeProbeMessage(report[1], kProbeUntraceable, errno);
      _exit(126);
    }
    execve(argv[0], argv, envp);
    writeProbeMessage(report[1], kProbeExecFailed, errno);
    _exit(127);
  }
  (void)close(report[1]);  // the child's

  APIRET code = NO_ERROR;
  int status = 0;
  bool ended = false;
  bool stoppedBeforeExec = false;
  bool reachedExec = false;
  while (waitForChild(child, &status) == child) {
    ended = WIFEXITED(status) || WIFSIGNALED(status);
    if (ended) break;
    if (!WIFSTOPPED(status)) continue;
    if (!stoppedBeforeExec && WSTOPSIG(status) == SIGSTOP) {
      // Stop at exec's end, before the new program's first instruction, and
      // take the child along if the launcher dies meanwhile.
      stoppedBeforeExec = true;
      if (ptrace(PTRACE_SETOPTIONS, child, nullptr,
                 reinterpret_cast<void*>(static_cast<long>(PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL))) != 0)
        break;
    } else if (stoppedBeforeExec && status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
      reachedExec = true;
      if (!loadedItself(child, path)) code = ERROR_ACCESS_DENIED;
      break;
    }
    // Any other stop is a signal meant for nobody: it is not passed on.
    if (ptrace(PTRACE_CONT, child, nullptr, nullptr) != 0) break;
  }
  if (!ended) endProbe(child);

  if (!reachedExec) {
    ProbeMessage message{};
    ssize_t got;
    do {
      got = read(report[0], &message, sizeof message);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof message) && message.kind == kProbeExecFailed)
      code = sessionErrorFromErrno(message.error);
  }
  (void)close(report[0]);  // read to its end
  return code;
}

}  // namespace

APIRET unreadableProgramError(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    (void)close(fd);  // read-only
    return NO_ERROR;
  }
  if (errno != EACCES && errno != EPERM) return NO_ERROR;  // not this question
  return probeUnreadableProgram(path);
}

}  // namespace platform
