// However the desktop ends Tarvo (a signal, the X server gone, the session
// manager's save-yourself and die), a changed option is in "TARVO.CFG"
// afterwards, and a program Tarvo started runs on.  The real program on a
// real X server, bare and under a window manager, the option changed
// through its dialog.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/e2e/x_session.h"
#include "tests/helpers/helper_record.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::Desktop;
using e2e::TarvoRun;
using e2e::XServer;
using helper_record::helperPath;
using testing_files::Bytes;
using testing_files::readBytes;
using testing_files::writeBytes;

Bytes settingsImage(int32_t sessionOption, int32_t floatInterval, int32_t floatEnabled) {
  Bytes image;
  for (int32_t v : {sessionOption, floatInterval, floatEnabled})
    for (int b = 0; b < 4; ++b)
      image += static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
  return image;
}

// A QuickPick table whose first entry starts the lingering recorder
// directly ("PM Application"), so that no terminal stands between.
Bytes tableWithLingeringRecorder() {
  Bytes image(1620, 0);
  const std::string caption = "Lingering", path = helperPath("lingering_recorder");
  std::memcpy(image.data(), caption.data(), caption.size());
  std::memcpy(image.data() + 30, path.data(), path.size());
  return image;
}

// The test session manager, its input and output on pipes.
class SessionManager {
 public:
  SessionManager() {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string program = helperPath("test_session_manager");
    char* argv[] = {program.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    address_ = nextLine(10s).value_or("");
  }
  ~SessionManager() {
    if (input_ >= 0) close(input_);  // its end of input ends it
    if (output_ >= 0) close(output_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  const std::string& address() const { return address_; }
  bool tell(const std::string& command) {
    const std::string line = command + "\n";
    return write(input_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  }
  // Waits for a line that says this.
  bool waitFor(const std::string& report, std::chrono::milliseconds timeout = 20s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      auto line = nextLine(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
      if (!line) return false;
      if (*line == report) return true;
    }
    return false;
  }

 private:
  std::optional<std::string> nextLine(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const size_t newline = buffered_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffered_.substr(0, newline);
        buffered_.erase(0, newline + 1);
        return line;
      }
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd ready{output_, POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[256];
      const ssize_t got = read(output_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffered_.append(chunk, static_cast<size_t>(got));
    }
  }

  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
  std::string address_, buffered_;
};

class SessionEndTest : public ::testing::TestWithParam<Desktop> {
 protected:
  void TearDown() override {
    if (HasFailure() && x && x->ok()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = info->name();
      std::replace(name.begin(), name.end(), '/', '-');
      x->screenshot(std::string(TARVO_BUILD_DIR) + "/e2e-failure-" + name + ".png");
    }
  }

  // Tarvo with the settings 0, 9, 0 and the lingering recorder as its first
  // QuickPick entry; SESSION_MANAGER as given (empty: none).
  void startTarvo(const std::string& sessionManager = "") {
    x = std::make_unique<XServer>(1024, 768, GetParam());
    ASSERT_TRUE(x->ok()) << "the X server (or its window manager) did not start";
    run = std::make_unique<TarvoRun>(*x);
    writeBytes(run->programDir() + "/TARVO.CFG", settingsImage(0, 9, 0));
    writeBytes(run->programDir() + "/DEFAULT.QP", tableWithLingeringRecorder());
    run->environment["TARVO_RECORD"] = run->recordPath("started");
    run->environment["SESSION_MANAGER"] = sessionManager;
    ASSERT_TRUE(run->start());
    auto w = x->waitForWindow("Tarvo");
    ASSERT_TRUE(w.has_value()) << "the main window did not map";
    frame = *w;
  }

  // The first QuickPick entry, and the program it started.
  void startTheLingeringProgram() {
    ASSERT_TRUE(x->keys(frame, {"alt+q", "Return"}));
    ASSERT_TRUE(helper_record::waitForRecord(run->recordPath("started")).has_value());
  }

  // Options, "General options...": "Enabled" checked, the interval one up,
  // from 9 to 10.
  void changeTheFloatOptions() {
    ASSERT_TRUE(x->keys(frame, {"alt+o", "g"}));
    auto options = x->waitForWindow("Options");
    ASSERT_TRUE(options.has_value());
    ASSERT_TRUE(x->keys(*options, {"Tab", "Tab", "space", "Tab", "Up", "Return"}));
    ASSERT_TRUE(x->waitForWindowGone("Options"));
  }

  // The changed options, and nothing else: 12 bytes of data in the
  // text-mode form, the interval's 0x0A stored as 0x0D 0x0A.
  void expectTheChangeKept() {
    const Bytes expected = testing_files::bytesOf({0, 0, 0, 0, 0x0D, 0x0A, 0, 0, 0, 1, 0, 0, 0});
    ASSERT_EQ(testing_files::textModeForm(settingsImage(0, 10, 1)), expected);
    EXPECT_EQ(readBytes(run->programDir() + "/TARVO.CFG"), std::optional<Bytes>(expected));
  }

  void expectTheStartedProgramRuns() {
    const std::string record = run->recordPath("started");
    writeBytes(record + ".go", {});
    EXPECT_TRUE(e2e::waitUntil([&] { return fs::exists(record + ".after"); }, 15s))
        << "the started program did not outlive Tarvo";
  }

  std::unique_ptr<XServer> x;
  std::unique_ptr<TarvoRun> run;
  XWindowId frame = 0;
};

TEST_P(SessionEndTest, ASignalOrALostDisplayEndsTarvoAsExitDoes) {
  const struct {
    const char* how;
    int signal;  // 0: the X server is killed
    int times;
    bool dialogOpen;  // the Options dialog open again, unanswered, at the end
  } ends[] = {{"SIGTERM", SIGTERM, 1, false},
              {"SIGHUP", SIGHUP, 1, false},
              {"SIGINT", SIGINT, 1, false},
              {"SIGTERM and SIGHUP at once, as a logout may send them", SIGTERM, 2, false},
              {"SIGTERM with a dialog open", SIGTERM, 1, true},
              {"the X server killed", 0, 1, false},
              {"the X server killed with a dialog open", 0, 1, true}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.how);
    startTarvo();
    startTheLingeringProgram();
    changeTheFloatOptions();
    if (end.dialogOpen) {
      ASSERT_TRUE(x->keys(frame, {"alt+o", "g"}));
      ASSERT_TRUE(x->waitForWindow("Options").has_value());
    }
    if (end.signal == 0) {
      x->killServer();
    } else {
      ASSERT_EQ(kill(run->pid(), end.signal), 0);
      if (end.times == 2) {
        ASSERT_EQ(kill(run->pid(), SIGHUP), 0);
      }
    }
    EXPECT_EQ(run->waitForExit(20s), std::optional<int>(0));
    expectTheChangeKept();
    expectTheStartedProgramRuns();
    run.reset();
    x.reset();
  }
}

TEST_P(SessionEndTest, TheSessionManagersSaveYourselfAndDie) {
  SessionManager manager;
  ASSERT_FALSE(manager.address().empty()) << "the test session manager did not start";
  startTarvo(manager.address());
  ASSERT_TRUE(manager.waitFor("registered"));
  startTheLingeringProgram();
  changeTheFloatOptions();

  // Saved when asked, while Tarvo runs on.
  ASSERT_TRUE(manager.tell("save"));
  ASSERT_TRUE(manager.waitFor("save-done 1"));
  expectTheChangeKept();
  EXPECT_TRUE(run->running());

  ASSERT_TRUE(manager.tell("die"));
  EXPECT_EQ(run->waitForExit(20s), std::optional<int>(0));
  EXPECT_TRUE(manager.waitFor("closed"));
  expectTheChangeKept();
  expectTheStartedProgramRuns();
}

// A manager that stops in the middle of a message (half a header, then
// nothing) holds Tarvo for a second at most: the connection is given up, the
// keys are answered, and SIGTERM still saves.
TEST_P(SessionEndTest, AManagerStoppingMidMessageHoldsNothing) {
  SessionManager manager;
  ASSERT_FALSE(manager.address().empty()) << "the test session manager did not start";
  startTarvo(manager.address());
  ASSERT_TRUE(manager.waitFor("registered"));
  ASSERT_TRUE(manager.tell("stall"));
  EXPECT_TRUE(manager.waitFor("closed")) << "Tarvo kept waiting for the rest of the message";
  ASSERT_TRUE(x->keys(frame, {"alt+h", "a"}));
  auto about = x->waitForWindow("About Tarvo");
  ASSERT_TRUE(about.has_value()) << "the keys were not answered";
  ASSERT_TRUE(x->keys(*about, {"Return"}));
  EXPECT_TRUE(x->waitForWindowGone("About Tarvo"));
  ASSERT_EQ(kill(run->pid(), SIGTERM), 0);
  EXPECT_EQ(run->waitForExit(20s), std::optional<int>(0));
  EXPECT_EQ(readBytes(run->programDir() + "/TARVO.CFG"), std::optional<Bytes>(settingsImage(0, 9, 0)));
}

INSTANTIATE_TEST_SUITE_P(Desktops, SessionEndTest, ::testing::Values(Desktop{false, 96}, Desktop{true, 96}),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                           return std::string(info.param.windowManager ? "openbox" : "bare");
                         });

}  // namespace
