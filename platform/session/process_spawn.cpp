#include "platform/session/process_spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TARVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVO_ADDRESS_SANITIZER 1
#endif
#endif
#if TARVO_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

// What runs in the new processes is left out of AddressSanitizer's
// instrumentation: they run on stacks of their own but with the launching
// thread's sanitizer state, which its checks (at every call that does not
// return, among them) would take for that thread's and complain of.
#if defined(__GNUC__)
#define IN_NEW_PROCESS __attribute__((no_sanitize_address))
#else
#define IN_NEW_PROCESS
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>

extern char** environ;

// Why clone and exec by hand, not posix_spawn: glibc's posix_spawn (2.36)
// leaves its two internal signals (32 and 33) ignored in the new program,
// and an ignored signal survives exec.  Only the raw system calls reach those
// two, and only code of our own runs between clone and exec.

namespace platform {
namespace {

// Variables meant for the launcher alone, which no program it starts may
// take as its own.  The one list of them; each with why it goes.
constexpr std::string_view launcherOnlyVariables[] = {
    "DESKTOP_STARTUP_ID",             // the launcher's start-up notification; an heir would claim it
    "XDG_ACTIVATION_TOKEN",           // the same, for Wayland compositors
    "GIO_LAUNCHED_DESKTOP_FILE",      // the desktop entry the launcher was started from
    "GIO_LAUNCHED_DESKTOP_FILE_PID",  // and that start's process id
    "BAMF_DESKTOP_FILE_HINT",         // the desktop entry again, as docks match a window to it
    "WINDOWID",                       // the terminal window the launcher was started in
    "FLTK_SCHEME",                    // put there by the toolkit when it chose the launcher's look
    "PWD",                            // the launcher's directory, not the session's (set again below)
};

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

IN_NEW_PROCESS void writeReport(int fd, ReportKind kind, int value) {
  const Report report{kind, value};
  while (write(fd, &report, sizeof report) < 0 && errno == EINTR) {
  }
}

// What the new processes run, between the clone and exec, is system calls
// only: no allocation, nothing that takes a lock.

// Makes the new process a session of its own, with every signal at its
// default and none blocked, /dev/null on 0 to 2 and no other descriptor but
// the report descriptor (which may move).  0, or the errno value of what
// failed.
IN_NEW_PROCESS int enterOwnSession(int& reportFd) {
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
  return error;
}

// The end of every start: into the session's directory and exec, or the
// failure reported.  Never returns.
[[noreturn]] IN_NEW_PROCESS void execSession(int reportFd, int error, const char* path, char* const* argv,
                                             char* const* envp, const char* workingDirectory) {
  if (!error && chdir(workingDirectory) != 0) error = errno;
  if (!error) {
    execve(path, argv, envp);
    error = errno;
  }
  writeReport(reportFd, kFailure, error);
  _exit(127);
}

[[noreturn]] IN_NEW_PROCESS void becomeSession(int reportFd, const char* path, char* const* argv,
                                               char* const* envp, const char* workingDirectory) {
  // The launcher learns the new process's id from the process itself.
  writeReport(reportFd, kStartedProcess, static_cast<int>(syscall(SYS_getpid)));
  const int error = enterOwnSession(reportFd);
  execSession(reportFd, error, path, argv, envp, workingDirectory);
}

pid_t cloneProcess(int (*run)(void*), void* stackTop, int flags, void* argument) {
  return ::clone(run, stackTop, flags, argument);
}

// What the two new processes share with the launcher: they run in its
// memory (clone with CLONE_VM, as posix_spawn does), each on a stack of its
// own, while the thread that started them waits for the end of the report
// pipe, which comes once the intermediate has left and the session has
// passed exec (or failed).  Nothing of the launcher's memory is copied, so a
// start costs the same however large the launcher is.  Neither clone waits
// for its child as vfork does: each wait would be one more time the system
// must run a process that only wakes to leave, and on a busy machine every
// such turn costs milliseconds.
struct StartPlan {
  int reportFd;
  const char* path;
  char* const* argv;
  char* const* envp;
  const char* workingDirectory;
  void* sessionStackTop;
};

IN_NEW_PROCESS int runSession(void* plan) {
  const auto* p = static_cast<const StartPlan*>(plan);
  becomeSession(p->reportFd, p->path, p->argv, p->envp, p->workingDirectory);
}

// The intermediate starts the session and leaves at once, so the session is
// handed to init, which reaps it.
IN_NEW_PROCESS int runIntermediate(void* plan) {
  const auto* p = static_cast<const StartPlan*>(plan);
  if (::clone(runSession, p->sessionStackTop, CLONE_VM | SIGCHLD, const_cast<StartPlan*>(p)) < 0)
    writeReport(p->reportFd, kFailure, errno);
  _exit(0);
}

// Room for the new processes' own calls: a few system calls each, with the
// C library's wrappers around them.
constexpr size_t kChildStackBytes = 64 * 1024;

// The new processes end in _exit, so their frames never take back the marks
// AddressSanitizer puts around their locals; a later mapping at the same
// address would still carry them.
void forgetSanitizerMarks([[maybe_unused]] void* memory, [[maybe_unused]] size_t bytes) {
#if TARVO_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
#endif
}

class ChildStacks {
 public:
  ChildStacks()
      : base_(mmap(nullptr, 2 * kChildStackBytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0)) {
    if (ok()) forgetMarks();
  }
  ~ChildStacks() {
    if (ok()) (void)munmap(base_, 2 * kChildStackBytes);
  }
  ChildStacks(const ChildStacks&) = delete;
  ChildStacks& operator=(const ChildStacks&) = delete;
  bool ok() const { return base_ != MAP_FAILED; }
  // What the last start's processes left on them.
  void forgetMarks() const { forgetSanitizerMarks(base_, 2 * kChildStackBytes); }
  void* firstTop() const { return static_cast<char*>(base_) + kChildStackBytes; }
  void* secondTop() const { return static_cast<char*>(base_) + 2 * kChildStackBytes; }

 private:
  void* base_;
};

ProcessCalls systemProcessCalls() {
  return ProcessCalls{::pipe2, cloneProcess};
}

ProcessCalls currentProcessCalls = systemProcessCalls();

// The standby: a process made while the launcher is idle, already all that
// a session must be (a session of its own, every signal at its default,
// /dev/null on 0 to 2, nothing else open), which waits for the word to exec
// the next start's program.  A start then costs the launcher one message and
// the program its exec, with the clones, the new session and the resets done
// beforehand.  It too is started through an intermediate, so init is its
// parent and reaps it.  It runs in the launcher's memory and reads the start
// from it; the launcher waits for it to pass exec as for any start.  It ends
// when the launcher lets it go or ends, since either closes the launcher's
// end of the pair it waits on.
constexpr char kStandbyName[] = "tarvo-standby";

struct StandbyStart {
  const char* path = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  const char* workingDirectory = nullptr;
  const cpu_set_t* cpus = nullptr;  // its CPUs to take back, when the start kept it to one
};

struct StandbyBirth {  // what the intermediate and the standby are given
  int fd;
  const StandbyStart* start;
  void* standbyStackTop;
};

// Waits for the word; the start is filled in before it comes.
[[noreturn]] IN_NEW_PROCESS void standBy(int fd, const StandbyStart* start) {
  // Named for what it is, in the list of processes, until exec names it
  // after its program.
  (void)prctl(PR_SET_NAME, kStandbyName, 0, 0, 0);
  int error = enterOwnSession(fd);
  writeReport(fd, error ? kFailure : kStartedProcess, error ? error : static_cast<int>(syscall(SYS_getpid)));
  if (error) _exit(127);
  // With every signal at its default, nothing interrupts the read; it ends
  // with the word, or with nothing once the launcher's end is closed.
  char word = 0;
  if (read(fd, &word, 1) != 1) _exit(0);
  // The program gets the CPUs it would have had; should those be gone, as
  // many as the system allows.
  if (start->cpus && sched_setaffinity(0, sizeof *start->cpus, start->cpus) != 0) {
    cpu_set_t any;
    std::memset(&any, 0xff, sizeof any);
    (void)sched_setaffinity(0, sizeof any, &any);
  }
  execSession(fd, 0, start->path, start->argv, start->envp, start->workingDirectory);
}

IN_NEW_PROCESS int runStandby(void* birth) {
  const auto* b = static_cast<const StandbyBirth*>(birth);
  standBy(b->fd, b->start);
}

IN_NEW_PROCESS int runStandbyIntermediate(void* birth) {
  const auto* b = static_cast<const StandbyBirth*>(birth);
  if (::clone(runStandby, b->standbyStackTop, CLONE_VM | SIGCHLD, const_cast<StandbyBirth*>(b)) < 0)
    writeReport(b->fd, kFailure, errno);
  _exit(0);
}

// Reads one whole report from fd; false at its end.  Until then the new
// processes share this thread's errno, so it tells nothing here; a blocking
// read fails only when interrupted, and is read again.
bool readReport(int fd, Report& report) {
  size_t filled = 0;
  while (filled < sizeof report) {
    const ssize_t got = read(fd, reinterpret_cast<char*>(&report) + filled, sizeof report - filled);
    if (got < 0) continue;
    if (got == 0) return false;
    filled += static_cast<size_t>(got);
  }
  return true;
}

// Reads reports from fd to its end: the id a new process gave, or the first
// failure.
void readReports(int fd, pid_t& started, int& error) {
  Report report;
  while (readReport(fd, report)) {
    if (report.kind == kStartedProcess) started = report.value;
    if (report.kind == kFailure && !error) error = report.value ? report.value : ECHILD;
  }
}

class Standby {
 public:
  bool ready() const { return fd_ >= 0; }
  pid_t id() const { return pid_; }

  // Makes one, with the first child stack for its intermediate.  Returns
  // once it waits for the word (or has failed, and is gone).
  void make(void* intermediateStackTop) {
    if (ready()) return;
    stack_ = mmap(nullptr, kChildStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                  -1, 0);
    if (stack_ == MAP_FAILED) return;
    forgetSanitizerMarks(stack_, kChildStackBytes);
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
      unmapStack();
      return;
    }
    // It starts with this thread's CPUs.
    cpusKept_ = sched_getaffinity(0, sizeof cpus_, &cpus_) == 0 && CPU_COUNT(&cpus_) > 1;
    StandbyBirth birth{fds[1], &start_, static_cast<char*>(stack_) + kChildStackBytes};
    sigset_t all, previous;
    sigfillset(&all);
    (void)pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t intermediate = currentProcessCalls.cloneProcess(runStandbyIntermediate, intermediateStackTop,
                                                                CLONE_VM | SIGCHLD, &birth);
    (void)pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    (void)::close(fds[1]);
    if (intermediate < 0) {
      (void)::close(fds[0]);
      unmapStack();
      return;
    }
    int status = 0;
    while (waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
    }
    // One report: its id once it waits, or why it could not (then it ends,
    // and so does its end of the pair).
    Report report{};
    const bool said = readReport(fds[0], report);
    fd_ = fds[0];
    if (!said || report.kind != kStartedProcess || report.value <= 0) {
      letGo();
      return;
    }
    pid_ = report.value;
  }

  // Runs the start in it.  False when it can no longer take one (it ended,
  // or was killed): the start then goes the long way, and nothing of it
  // began here.
  bool run(const StandbyStart& start, pid_t& started, int& error) {
    if (!ready()) return false;
    pollfd waiting{fd_, POLLIN, 0};
    if (poll(&waiting, 1, 0) != 0) {  // ended, or said something it should not have
      letGo();
      return false;
    }
    start_ = start;
    // Woken on the CPU it last ran on, an idle one, it would wait for that
    // CPU to wake; kept to this one, it runs as soon as this thread waits
    // for it, and takes its own CPUs back before exec.
    const int here = sched_getcpu();
    if (cpusKept_ && here >= 0 && here < CPU_SETSIZE && CPU_ISSET(here, &cpus_)) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(here, &one);
      if (sched_setaffinity(pid_, sizeof one, &one) == 0) start_.cpus = &cpus_;
    }
    const char word = 1;
    if (send(fd_, &word, 1, MSG_NOSIGNAL) != 1) {
      letGo();
      return false;
    }
    pid_t reported = 0;
    readReports(fd_, reported, error);
    started = pid_;
    forget();
    return true;
  }

  // Lets it go: it ends, and is gone when this returns.
  void letGo() {
    if (!ready()) return;
    (void)shutdown(fd_, SHUT_WR);
    char rest[64];
    for (;;) {
      const ssize_t got = read(fd_, rest, sizeof rest);
      if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    forget();
  }

 private:
  // Once its end of the pair is closed, it has passed exec or ended, and
  // runs on its stack no more.
  void forget() {
    (void)::close(fd_);
    fd_ = -1;
    pid_ = 0;
    unmapStack();
  }
  void unmapStack() {
    if (stack_ == MAP_FAILED) return;
    forgetSanitizerMarks(stack_, kChildStackBytes);
    (void)munmap(stack_, kChildStackBytes);
    stack_ = MAP_FAILED;
  }

  int fd_ = -1;  // the launcher's end of the pair
  pid_t pid_ = 0;
  void* stack_ = MAP_FAILED;
  cpu_set_t cpus_{};  // the CPUs it started with, which are this thread's
  bool cpusKept_ = false;
  StandbyStart start_;  // read by the standby after the word
};

// The stacks of the new processes are made once and kept: a start then
// costs no mapping, no unmapping (which other threads of the process would
// have to hear of), and no faults on fresh pages.  One start at a time uses
// them, and the standby.
struct Starting {
  std::mutex inUse;
  ChildStacks stacks;
  Standby standby;
  bool standbyWanted = false;
  uint64_t standbyDueMs = UINT64_MAX;  // when the next one is made: UINT64_MAX, not before a start
};

Starting& starting() {
  static Starting s;
  return s;
}

uint64_t monotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// A start is left alone for this long before the next standby is made, so
// that its making does not take time from the program's own start.
constexpr uint64_t kStandbyAfterStartMs = 100;

}  // namespace

ProcessCalls& processCalls() {
  return currentProcessCalls;
}

void restoreProcessCalls() {
  currentProcessCalls = systemProcessCalls();
}

std::vector<char*> environmentForSession(char** envp, const std::string& workingDirectory, std::string& pwd) {
  std::vector<char*> environment;
  for (char** entry = envp; entry && *entry; ++entry) {
    bool launcherOnly = false;
    for (std::string_view name : launcherOnlyVariables)
      if (std::strncmp(*entry, name.data(), name.size()) == 0 && (*entry)[name.size()] == '=')
        launcherOnly = true;
    if (!launcherOnly) environment.push_back(*entry);
  }
  // Shells and programs that print the directory take PWD as the logical
  // name of the one they start in; only an absolute name can be that.
  pwd.clear();
  if (!workingDirectory.empty() && workingDirectory[0] == '/') {
    pwd = "PWD=" + workingDirectory;
    environment.push_back(pwd.data());
  }
  return environment;
}

int spawnIndependentProcess(const std::string& path, const std::vector<std::string>& argv,
                            const std::string& workingDirectory, const std::vector<std::string>& added,
                            pid_t* processId) {
  // Everything the new processes need is made before the fork: the lists
  // of pointers, into the caller's texts and the environment's own (which
  // only this thread changes, and only at start-up).
  std::vector<char*> argvPointers;
  argvPointers.reserve(argv.size() + 1);
  for (const std::string& word : argv) argvPointers.push_back(const_cast<char*>(word.c_str()));
  argvPointers.push_back(nullptr);
  std::string pwd;
  std::vector<char*> environmentPointers = environmentForSession(environ, workingDirectory, pwd);
  for (const std::string& entry : added) environmentPointers.push_back(const_cast<char*>(entry.c_str()));
  environmentPointers.push_back(nullptr);

  Starting& s = starting();
  const std::lock_guard<std::mutex> using_(s.inUse);
  if (s.standbyWanted) s.standbyDueMs = monotonicMs() + kStandbyAfterStartMs;
  {
    int error = 0;
    pid_t started = 0;
    const StandbyStart start{path.c_str(), argvPointers.data(), environmentPointers.data(),
                             workingDirectory.c_str()};
    if (s.standby.run(start, started, error)) {
      if (error) return error;
      if (processId) *processId = started;
      return 0;
    }
  }
  ChildStacks& stacks = s.stacks;
  if (!stacks.ok()) return ENOMEM;
  stacks.forgetMarks();
  int pipeFds[2];
  if (currentProcessCalls.createPipe(pipeFds, O_CLOEXEC) != 0) return errno;
  StartPlan plan{pipeFds[1],
                 path.c_str(),
                 argvPointers.data(),
                 environmentPointers.data(),
                 workingDirectory.c_str(),
                 stacks.secondTop()};

  // Every signal stays blocked while the new processes run in our memory, so
  // that no handler of ours runs in them; the session unblocks them once it
  // has set every handler back to its default.
  sigset_t all, previous;
  sigfillset(&all);
  (void)pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t intermediate =
      currentProcessCalls.cloneProcess(runIntermediate, stacks.firstTop(), CLONE_VM | SIGCHLD, &plan);
  const int cloneError = errno;
  (void)pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  (void)close(pipeFds[1]);  // the processes had their own copies
  if (intermediate < 0) {
    (void)close(pipeFds[0]);  // unused: nothing was started
    return cloneError;
  }
  // The pipe ends when both have closed it: the intermediate by leaving,
  // the session by passing exec (or failing).  Until then they may still run
  // on the stacks and read the plan, both of this frame.
  int error = 0;
  pid_t started = 0;
  readReports(pipeFds[0], started, error);
  (void)close(pipeFds[0]);  // read to its end
  int status = 0;
  while (waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
  }
  if (!error && started <= 0) error = ECHILD;  // the intermediate died without a word
  if (error) return error;
  if (processId) *processId = started;
  return 0;
}

void wantStandbyProcess() {
  Starting& s = starting();
  const std::lock_guard<std::mutex> using_(s.inUse);
  if (s.standbyWanted) return;
  s.standbyWanted = true;
  s.standbyDueMs = monotonicMs();
}

uint64_t standbyProcessDueInMs() {
  Starting& s = starting();
  const std::lock_guard<std::mutex> using_(s.inUse);
  if (!s.standbyWanted || s.standby.ready() || s.standbyDueMs == UINT64_MAX) return UINT64_MAX;
  const uint64_t now = monotonicMs();
  return s.standbyDueMs > now ? s.standbyDueMs - now : 0;
}

bool makeStandbyProcess() {
  Starting& s = starting();
  const std::lock_guard<std::mutex> using_(s.inUse);
  if (s.stacks.ok()) {
    s.stacks.forgetMarks();
    s.standby.make(s.stacks.firstTop());
  }
  // One that could not be made is tried again after the next start.
  if (!s.standby.ready()) s.standbyDueMs = UINT64_MAX;
  return s.standby.ready();
}

pid_t standbyProcessId() {
  Starting& s = starting();
  const std::lock_guard<std::mutex> using_(s.inUse);
  return s.standby.id();
}

void letStandbyProcessGo() {
  Starting& s = starting();
  const std::lock_guard<std::mutex> using_(s.inUse);
  s.standby.letGo();
  s.standbyWanted = false;
  s.standbyDueMs = UINT64_MAX;
}

}  // namespace platform
