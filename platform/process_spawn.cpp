#include "platform/process_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

extern char** environ;

// Why fork and exec by hand, not posix_spawn: glibc's posix_spawn (2.36)
// leaves its two internal signals (32 and 33) ignored in the new program,
// and an ignored signal survives exec.  Only the raw system calls reach those
// two, and only code of our own runs between fork and exec.

namespace platform {
namespace {

// Variables that name the launcher's own start-up notification; a program
// that inherited them would claim the launcher's token as its own.
const char* const launcherOnlyVariables[] = {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"};

// Messages on the report pipe; each is one write below PIPE_BUF, so the two
// writers never mix their bytes.
enum ReportKind : int { kStartedProcess = 1, kFailure = 2 };
struct Report {
  int kind;
  int value;  // the process id, or an errno value
};

// The kernel's own sigaction record, for the raw system call.
struct KernelSigaction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  uint64_t mask;
};
constexpr int kHighestSignal = 64;

void writeReport(int fd, ReportKind kind, int value) {
  const Report report{kind, value};
  while (write(fd, &report, sizeof report) < 0 && errno == EINTR) {
  }
}

// Runs in the new process between fork and exec: system calls only, no
// allocation, nothing that takes a lock.  Never returns.
[[noreturn]] void becomeSession(int reportFd, const char* path, char* const* argv, char* const* envp,
                                const char* workingDirectory) {
  int error = 0;
  if (setsid() < 0) error = errno;

  // Every signal back to its default, those the C library keeps for itself
  // too, and none blocked.  SIGKILL and SIGSTOP refuse and need nothing.
  KernelSigaction byDefault{};
  byDefault.handler = SIG_DFL;
  for (int sig = 1; sig <= kHighestSignal; ++sig)
    (void)syscall(SYS_rt_sigaction, sig, &byDefault, nullptr, sizeof byDefault.mask);
  const uint64_t noSignals = 0;
  if (!error && syscall(SYS_rt_sigprocmask, SIG_SETMASK, &noSignals, nullptr, sizeof noSignals) != 0)
    error = errno;

  // The report descriptor must not sit on 0 to 2, which get /dev/null.
  if (!error && reportFd <= 2) {
    const int moved = fcntl(reportFd, F_DUPFD_CLOEXEC, 3);
    if (moved < 0) error = errno;
    reportFd = moved;
  }
  if (!error) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) error = errno;
    for (int fd = 0; fd <= 2 && !error; ++fd)
      if (null != fd && dup2(null, fd) < 0) error = errno;
    if (null > 2) (void)close(null);  // copied onto 0 to 2
  }
  // Everything above 2 goes, but the report descriptor, which exec closes.
  if (!error) {
    if (reportFd > 3) (void)syscall(SYS_close_range, 3u, static_cast<unsigned>(reportFd - 1), 0u);
    if (syscall(SYS_close_range, static_cast<unsigned>(reportFd + 1), ~0u, 0u) != 0) {
      // Kernels before 5.9: close them one by one.
      const long most = sysconf(_SC_OPEN_MAX);
      for (long fd = 3; fd < (most > 0 && most < 65536 ? most : 65536); ++fd)
        if (fd != reportFd) (void)close(static_cast<int>(fd));
    }
  }
  if (!error && chdir(workingDirectory) != 0) error = errno;
  if (!error) {
    execve(path, argv, envp);
    error = errno;
  }
  writeReport(reportFd, kFailure, error);
  _exit(127);
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

ProcessCalls systemProcessCalls() {
  return ProcessCalls{::pipe2, ::fork};
}

ProcessCalls currentProcessCalls = systemProcessCalls();

}  // namespace

ProcessCalls& processCalls() {
  return currentProcessCalls;
}

void restoreProcessCalls() {
  currentProcessCalls = systemProcessCalls();
}

std::vector<std::string> environmentForSession(char** envp) {
  std::vector<std::string> environment;
  for (char** entry = envp; entry && *entry; ++entry) {
    bool launcherOnly = false;
    for (const char* name : launcherOnlyVariables) {
      const size_t length = std::strlen(name);
      if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') launcherOnly = true;
    }
    if (!launcherOnly) environment.emplace_back(*entry);
  }
  return environment;
}

int spawnIndependentProcess(const std::string& path, const std::vector<std::string>& argv,
                            const std::string& workingDirectory, pid_t* processId) {
  // Everything the new processes need is made before the fork.
  std::vector<std::string> argvCopy = argv;
  std::vector<std::string> environment = environmentForSession(environ);
  std::vector<char*> argvPointers = pointersTo(argvCopy);
  std::vector<char*> environmentPointers = pointersTo(environment);

  int pipeFds[2];
  if (currentProcessCalls.createPipe(pipeFds, O_CLOEXEC) != 0) return errno;

  const pid_t intermediate = currentProcessCalls.forkProcess();
  if (intermediate < 0) {
    const int error = errno;
    (void)close(pipeFds[0]);  // unused: nothing was started
    (void)close(pipeFds[1]);
    return error;
  }
  if (intermediate == 0) {
    // The intermediate starts the session and leaves at once, so the session
    // is handed to init, which reaps it.
    (void)close(pipeFds[0]);
    const pid_t session = fork();
    if (session == 0)
      becomeSession(pipeFds[1], path.c_str(), argvPointers.data(), environmentPointers.data(),
                    workingDirectory.c_str());
    if (session < 0)
      writeReport(pipeFds[1], kFailure, errno);
    else
      writeReport(pipeFds[1], kStartedProcess, session);
    _exit(0);
  }

  (void)close(pipeFds[1]);  // ours; the processes hold their own copies
  // Reads until both writers are gone: the intermediate has left and the
  // session has passed exec (which closes its copy) or failed before it.
  int error = 0;
  pid_t started = 0;
  Report report;
  size_t filled = 0;
  for (;;) {
    const ssize_t got = read(pipeFds[0], reinterpret_cast<char*>(&report) + filled, sizeof report - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
    if (filled < sizeof report) continue;
    filled = 0;
    if (report.kind == kStartedProcess) started = report.value;
    if (report.kind == kFailure && !error) error = report.value ? report.value : ECHILD;
  }
  (void)close(pipeFds[0]);  // read to its end
  int status = 0;
  while (waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
  }
  if (!error && started <= 0) error = ECHILD;  // the intermediate died without a word
  if (error) return error;
  if (processId) *processId = started;
  return 0;
}

}  // namespace platform
