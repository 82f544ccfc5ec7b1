// A scope per started program, against a real session bus: dbus-daemon with
// a recording stand-in for the user's service manager on it
// (tests/helpers/scope_recorder.c), since a container runs no systemd user
// manager.  The starts go through the real session manager in this process,
// and once through the real program under Xvfb.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/api/session_manager.h"
#include "platform/session/session_starter.h"
#include "platform/session/systemd_scope.h"
#include "tests/e2e/x_session.h"
#include "tests/helpers/helper_record.h"
#include "tests/scoped_environment.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using helper_record::helperPath;
using helper_record::Record;
using helper_record::waitForRecord;

pid_t startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   int addressFd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (addressFd >= 0) (void)dup2(addressFd, 3);
    const int null = open("/dev/null", O_RDWR);
    (void)dup2(null, 0);
    (void)dup2(null, 1);
    (void)dup2(null, 2);  // the daemon's complaints about limits it may not raise
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void stopProgram(pid_t pid) {
  if (pid <= 0) return;
  (void)kill(pid, SIGTERM);
  (void)waitpid(pid, nullptr, 0);
}

// What the recorder heard of one call.
struct Call {
  std::string unit, mode, description, signature;
  std::vector<long> pids;
  std::vector<std::string> properties;
  long auxiliary = -1;
  bool autostart = true;
};

// A session bus of the test's own; with a manager's answer ("job",
// "refuse", "silent") the recorder owns the manager's name on it.
class SessionBus {
 public:
  SessionBus(const std::string& directory, const char* answer) : record_(directory + "/calls") {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    daemon_ = startProgram({"/usr/bin/dbus-daemon", "--session", "--nofork",
                            "--address=unix:path=" + directory + "/bus", "--print-address=3"},
                           {}, fds[1]);
    (void)close(fds[1]);
    std::string line;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (line.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1)
      line += c;
    (void)close(fds[0]);
    if (line.find('\n') == std::string::npos) return;
    address_ = line.substr(0, line.find('\n'));
    if (!answer) return;
    recorder_ = startProgram({helperPath("scope_recorder"), record_, answer},
                             {"DBUS_SESSION_BUS_ADDRESS=" + address_});
    e2e::waitUntil([&] { return text().rfind("ready\n", 0) == 0; }, 30s);
  }
  ~SessionBus() {
    stopProgram(recorder_);
    stopProgram(daemon_);
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Empty when the bus (or the recorder asked for) did not start.
  const std::string& address() const { return address_; }
  bool managerReady() const { return text().rfind("ready\n", 0) == 0; }

  std::vector<Call> calls() const {
    std::vector<Call> found;
    std::istringstream lines(text());
    std::string line;
    while (std::getline(lines, line)) {
      const size_t space = line.find(' ');
      const std::string key = line.substr(0, space);
      const std::string value =
          space == std::string::npos ? "" : helper_record::unescape(line.substr(space + 1));
      if (key == "call") found.emplace_back();
      if (found.empty()) continue;
      Call& call = found.back();
      if (key == "unit") call.unit = value;
      if (key == "mode") call.mode = value;
      if (key == "description") call.description = value;
      if (key == "signature") call.signature = value;
      if (key == "pid") call.pids.push_back(std::stol(value));
      if (key == "property") call.properties.push_back(value);
      if (key == "auxiliary") call.auxiliary = std::stol(value);
      if (key == "autostart") call.autostart = value == "1";
    }
    return found;
  }
  bool waitForCalls(size_t count) const {
    return e2e::waitUntil([&] { return calls().size() >= count && calls().back().auxiliary >= 0; }, 30s);
  }

 private:
  std::string text() const {
    std::ifstream in(record_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string record_;
  std::string address_;
  pid_t daemon_ = -1;
  pid_t recorder_ = -1;
};

// Standard error of this process, kept in a file while the object lives.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(const std::string& path) : path_(path) {
    (void)fflush(stderr);
    saved_ = dup(2);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    (void)dup2(file, 2);
    (void)close(file);
  }
  ~CapturedStandardError() { restore(); }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;
  // What the program said, without the sanitizer runtime's own notes: under
  // AddressSanitizer a start's child, running on a stack of its own, makes
  // the runtime warn once that it ignores that stack, which is not ours to say.
  std::string text() {
    (void)fflush(stderr);
    std::ifstream in(path_);
    std::string said, line;
    bool sanitizerNote = false;
    while (std::getline(in, line)) {
      if (line.rfind("==", 0) == 0 && line.find("WARNING: ASan") != std::string::npos) {
        sanitizerNote = true;
        continue;
      }
      if (sanitizerNote &&
          (line.rfind("False positive error reports", 0) == 0 || line.rfind("For details see", 0) == 0))
        continue;
      sanitizerNote = false;
      said += line + "\n";
    }
    return said;
  }
  void restore() {
    if (saved_ < 0) return;
    (void)fflush(stderr);
    (void)dup2(saved_, 2);
    (void)close(saved_);
    saved_ = -1;
  }

 private:
  std::string path_;
  int saved_ = -1;
};

std::string unitFor(const std::string& program, long pid) {
  return "app-tarvo-" + program + "-" + std::to_string(pid) + ".scope";
}

// Starts of the real session manager in this process, with a home, a
// search path and desktop entries of the test's own.
class ProgramScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& directory :
         {home(), bin(), applications(), dir.file("nodata"), dir.file("runtime")})
      fs::create_directories(directory);
    environment.set("HOME", home());
    environment.set("PATH", bin());
    environment.unset("TERMINAL");
    environment.set("XDG_DATA_HOME", dir.file("data"));
    environment.set("XDG_DATA_DIRS", dir.file("nodata"));
    environment.set("XDG_RUNTIME_DIR", dir.file("runtime"));
    environment.set("TARVO_RECORD", dir.file("record"));
    environment.set("TARVO_TERMINAL_RECORD", dir.file("terminal-record"));
    environment.unset("DBUS_SESSION_BUS_ADDRESS");
    platform::setSessionStarter(nullptr);
  }

  std::string home() const { return dir.file("home"); }
  std::string bin() const { return dir.file("bin"); }
  std::string applications() const { return dir.file("data/applications"); }
  void install(const std::string& helper, const std::string& name) {
    fs::create_symlink(helperPath(helper), bin() + "/" + name);
  }
  // Starts name and waits for the program's record; its process id.
  PID start(const std::string& name, USHORT type) {
    (void)unlink(dir.file("record").c_str());
    STARTDATA request{};
    request.Length = STARTDATA_FULL_LENGTH;
    request.PgmTitle = const_cast<PSZ>("Tarvo Launch");
    request.PgmName = const_cast<PSZ>(name.c_str());
    request.SessionType = type;
    ULONG sessionId = 0;
    PID processId = 0;
    EXPECT_EQ(DosStartSession(&request, &sessionId, &processId), NO_ERROR);
    std::optional<Record> record = waitForRecord(dir.file("record"));
    EXPECT_TRUE(record.has_value()) << name << " did not run";
    if (record) {
      EXPECT_EQ(record->pid, long(processId));
    }
    return processId;
  }
  bool requestsDone() {
    return e2e::waitUntil([] { return platform::programScopeRequestsDone(); }, 30s);
  }

  testing_files::TempDir dir;
  ScopedEnvironment environment;
};

TEST_F(ProgramScopeTest, EachStartAsksTheManagerOnceForAScopeHoldingTheStartedProcess) {
  SessionBus bus(dir.path(), "job");
  ASSERT_TRUE(bus.managerReady());
  environment.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
  install("argv_recorder", "recorder");
  install("argv_recorder", "my-tool é");
  install("argv_recorder", "named");
  install("fake_terminal", "xterm");
  std::ofstream(applications() + "/named.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recorder Élan\nExec=named %U\n";
  const struct {
    std::string program;
    USHORT type;
    std::string unitPart, description;
  } rows[] = {
      {"recorder", SSF_TYPE_PM, "recorder", "recorder"},
      // Every byte a unit name cannot hold is escaped, the '-' that parts
      // the name's fields too; the description keeps the name as it is.
      {"my-tool é", SSF_TYPE_PM, "my\\x2dtool\\x20\\xc3\\xa9", "my-tool é"},
      {"named", SSF_TYPE_PM, "named", "Recorder Élan"},
      // In a terminal: the scope holds the terminal, named for the program.
      {"recorder", SSF_TYPE_WINDOWEDVDM, "recorder", "recorder"},
  };
  size_t count = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.program);
    const PID pid = start(row.program, row.type);
    ASSERT_TRUE(bus.waitForCalls(++count));
    ASSERT_TRUE(requestsDone());
    const std::vector<Call> calls = bus.calls();
    ASSERT_EQ(calls.size(), count) << "one call per start";
    const Call& call = calls.back();
    EXPECT_EQ(call.unit, unitFor(row.unitPart, long(pid)));
    EXPECT_EQ(call.mode, "fail");
    EXPECT_EQ(call.pids, std::vector<long>{long(pid)});
    EXPECT_EQ(call.description, row.description);
    EXPECT_EQ(call.properties, (std::vector<std::string>{"PIDs", "Description"}));
    EXPECT_EQ(call.auxiliary, 0);
    EXPECT_EQ(call.signature, "ssa(sv)a(sa(sv))");
    EXPECT_FALSE(call.autostart) << "no manager may be started on Tarvo's behalf";
  }
}

// A program that ended before the manager could place it (a command that
// is done at once) is no failure to speak of.
TEST_F(ProgramScopeTest, AProgramGoneBeforeItsScopeIsQuiet) {
  SessionBus bus(dir.path(), "System.Error.ESRCH");
  ASSERT_TRUE(bus.managerReady());
  environment.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
  install("argv_recorder", "recorder");
  CapturedStandardError standardError(dir.file("stderr"));
  start("recorder", SSF_TYPE_PM);
  start("recorder", SSF_TYPE_PM);
  ASSERT_TRUE(bus.waitForCalls(2));
  ASSERT_TRUE(requestsDone());
  EXPECT_EQ(standardError.text(), "");
}

// No bus, a bus without a manager, an address that leads nowhere: the
// program starts as before and nothing is said.
TEST_F(ProgramScopeTest, WithoutAManagerStartsAreAsBeforeAndQuiet) {
  SessionBus bus(dir.path(), nullptr);
  ASSERT_FALSE(bus.address().empty());
  install("argv_recorder", "recorder");
  const std::optional<std::string> addresses[] = {
      std::nullopt, bus.address(), "unix:path=" + dir.file("nothing-here"), "tcp:host=localhost,port=1"};
  for (const std::optional<std::string>& address : addresses) {
    SCOPED_TRACE(address.value_or("no address"));
    environment.setOrUnset("DBUS_SESSION_BUS_ADDRESS", address);
    CapturedStandardError standardError(dir.file("stderr"));
    start("recorder", SSF_TYPE_PM);
    start("recorder", SSF_TYPE_PM);
    ASSERT_TRUE(requestsDone());
    EXPECT_EQ(standardError.text(), "");
  }
}

// The one line is the whole run's: the quiet cases above come first when
// the tests share a process.
TEST_F(ProgramScopeTest, ARefusalLeavesTheProgramsRunningAndSaysSoInOneLine) {
  SessionBus bus(dir.path(), "refuse");
  ASSERT_TRUE(bus.managerReady());
  environment.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
  install("argv_recorder", "recorder");
  CapturedStandardError standardError(dir.file("stderr"));
  start("recorder", SSF_TYPE_PM);
  start("recorder", SSF_TYPE_PM);
  ASSERT_TRUE(bus.waitForCalls(2));
  ASSERT_TRUE(requestsDone());
  const std::string said = standardError.text();
  standardError.restore();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("org.freedesktop.systemd1.UnitExists"), std::string::npos) << said;
}

// A manager that never answers holds no start: each returns with its
// program running while the first call still waits for its answer.
TEST_F(ProgramScopeTest, AManagerThatDoesNotAnswerHoldsNoStart) {
  SessionBus bus(dir.path(), "silent");
  ASSERT_TRUE(bus.managerReady());
  environment.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
  install("argv_recorder", "recorder");
  start("recorder", SSF_TYPE_PM);
  ASSERT_TRUE(bus.waitForCalls(1));
  for (int i = 0; i < 3; ++i) start("recorder", SSF_TYPE_PM);
  EXPECT_FALSE(platform::programScopeRequestsDone()) << "the first call answered";
  EXPECT_EQ(bus.calls().size(), 1u);
}

// The real program: a typed command's process gets its scope, and without
// a bus Tarvo runs no thread for one.
class ProgramScopeEndToEnd : public ::testing::Test {
 protected:
  void startTarvo(const std::map<std::string, std::string>& environment) {
    x = std::make_unique<e2e::XServer>(1024, 768);
    ASSERT_TRUE(x->ok());
    run = std::make_unique<e2e::TarvoRun>(*x);
    // "OS/2 Window": the graphical recorder starts directly, so the process
    // started is the recorder itself.  Both files there: no warning box.
    std::ofstream(run->programDir() + "/TARVO.CFG", std::ios::binary)
        << std::string("\1\0\0\0\x1e\0\0\0\0\0\0\0", 12);
    std::ofstream(run->programDir() + "/DEFAULT.QP", std::ios::binary) << std::string(1620, '\0');
    run->environment["TARVO_RECORD"] = run->recordPath("started");
    for (const auto& [name, value] : environment) run->environment[name] = value;
    ASSERT_TRUE(run->start());
    std::optional<XWindowId> window = x->waitForWindow("Tarvo");
    ASSERT_TRUE(window.has_value());
    frame = *window;
  }
  std::optional<Record> typeCommand(const std::string& command) {
    const e2e::XServer::Geometry g = x->geometry(frame);
    EXPECT_TRUE(x->clickAt(g.x + 7 + 40, g.y + g.height - 6 - 8));
    EXPECT_TRUE(x->type(frame, command));
    EXPECT_TRUE(x->keys(frame, {"Return"}));
    return waitForRecord(run->recordPath("started"));
  }
  // Whether Tarvo runs the thread that talks to the bus (named so).
  bool scopeThreadRuns() const {
    const std::string tasks = "/proc/" + std::to_string(run->pid()) + "/task";
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
      std::ifstream comm(task.path() / "comm");
      std::string name;
      std::getline(comm, name);
      if (name == "tarvo-scopes") return true;
    }
    return false;
  }

  testing_files::TempDir dir;
  std::unique_ptr<e2e::XServer> x;
  std::unique_ptr<e2e::TarvoRun> run;
  XWindowId frame = 0;
};

TEST_F(ProgramScopeEndToEnd, ATypedCommandStartsInAScopeOfItsOwn) {
  SessionBus bus(dir.path(), "job");
  ASSERT_TRUE(bus.managerReady());
  startTarvo({{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
  EXPECT_FALSE(scopeThreadRuns()) << "nothing of the scopes runs before the first start";
  std::optional<Record> started = typeCommand("graphical_recorder");
  ASSERT_TRUE(started.has_value());
  ASSERT_TRUE(bus.waitForCalls(1));
  const std::vector<Call> calls = bus.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].unit, unitFor("graphical_recorder", started->pid));
  EXPECT_EQ(calls[0].mode, "fail");
  EXPECT_EQ(calls[0].pids, std::vector<long>{started->pid});
  EXPECT_TRUE(scopeThreadRuns());
}

TEST_F(ProgramScopeEndToEnd, WithoutABusAStartIsAsBefore) {
  fs::create_directories(dir.file("runtime"));
  startTarvo({{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", dir.file("runtime")}});
  std::optional<Record> started = typeCommand("graphical_recorder");
  ASSERT_TRUE(started.has_value());
  EXPECT_FALSE(scopeThreadRuns()) << "a thread for a bus that is not there";
}

}  // namespace
