// What other clients send Tarvo ends nothing: drag messages from a source
// that is already gone (every reply names a window the server no longer
// has), a resize to a size the server cannot back with a buffer, and a
// session manager that accepts the connection and never answers.  The real
// program on a bare server; Tarvo runs on, answers keys, and a later SIGTERM
// writes the settings.  Under the sanitizer build the same cases end with no
// report, since any report fails the exit status checked here.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "tests/e2e/x_session.h"
#include "tests/helpers/helper_record.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::TarvoRun;
using e2e::XServer;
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

class HostileInputTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure() && x && x->ok()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      x->screenshot(std::string(TARVO_BUILD_DIR) + "/e2e-failure-" + info->name() + ".png");
    }
  }

  void startTarvo(const std::map<std::string, std::string>& environment = {}) {
    if (!x) x = std::make_unique<XServer>(1024, 768);
    ASSERT_TRUE(x->ok()) << "the X server did not start";
    run = std::make_unique<TarvoRun>(*x);
    writeBytes(run->programDir() + "/TARVO.CFG", settingsImage(1, 9, 0));
    writeBytes(run->programDir() + "/DEFAULT.QP", Bytes(1620, 0));
    run->environment["TARVO_RECORD"] = run->recordPath("started");
    for (const auto& [name, value] : environment) run->environment[name] = value;
    ASSERT_TRUE(run->start());
    auto w = x->waitForWindow("Tarvo");
    ASSERT_TRUE(w.has_value()) << "the main window did not map";
    frame = *w;
    // Read at the start; written again at the end.
    fs::remove(run->programDir() + "/TARVO.CFG");
  }

  // SIGTERM ends Tarvo the way Exit does: status 0 (the sanitizers, had they
  // found anything, would have made it another), the settings written.
  void expectSigtermSaves() {
    ASSERT_EQ(kill(run->pid(), SIGTERM), 0);
    EXPECT_EQ(run->waitForExit(20s), std::optional<int>(0));
    EXPECT_EQ(readBytes(run->programDir() + "/TARVO.CFG"), std::optional<Bytes>(settingsImage(1, 9, 0)));
  }

  bool otherClient(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TARVO_X_OTHER_CLIENT};
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::runCommand(argv, x->name()) == 0;
  }

  std::unique_ptr<XServer> x;
  std::unique_ptr<TarvoRun> run;
  XWindowId frame = 0;
};

TEST_F(HostileInputTest, AnotherClientsDragsAndResizesEndNothingWhateverIsOpen) {
  // What is open when the messages come, the key that closes it, and how the
  // program is ended afterwards with it open again: by SIGTERM, or by the X
  // server's end.  Each end saves, and none leaves a toolkit window to
  // outlive the core (the sanitizer build would fail the exit status).
  const struct Open {
    const char* what;
    std::vector<std::string> keys;  // from the main window
    const char* title;              // nullptr: the main window alone
    std::vector<std::string> closeKeys;
    bool clickEntryFirst;
    bool serverKilled;
  } opens[] = {
      {"the main window alone", {}, nullptr, {}, false, false},
      {"About", {"alt+h", "a"}, "About Tarvo", {"Return"}, false, false},
      {"Options", {"alt+o", "g"}, "Options", {"Escape"}, false, true},
      {"a message box", {"Return"}, "Fatal Error!", {"Return"}, true, false},
      {"the help viewer", {"F1"}, "Tarvo Help", {"Escape"}, false, true},
      {"the file dialog", {"alt+f", "s"}, "Save QuickPick File", {"Escape"}, false, false},
  };
  // What another client sends; each is sent to the main window and, when
  // one is open, to the window in front.
  const struct Hostile {
    const char* what;
    std::vector<std::string> args;  // the window's id follows the first
  } hostiles[] = {
      {"XdndPosition from a gone source", {"--dnd-position"}},
      {"XdndDrop from a gone source", {"--dnd-drop"}},
      {"a resize past what the server can back", {"--resize", "65535", "65535"}},
  };
  for (const Open& open : opens) {
    SCOPED_TRACE(open.what);
    startTarvo();
    const auto openIt = [&]() -> std::optional<XWindowId> {
      if (open.clickEntryFirst) {
        const XServer::Geometry g = x->geometry(frame);
        EXPECT_TRUE(x->clickAt(g.x + 7 + 40, g.y + g.height - 6 - 8));
        EXPECT_TRUE(x->type(frame, "no-such-program-anywhere"));
      }
      if (!open.keys.empty()) {
        EXPECT_TRUE(x->keys(frame, open.keys));
      }
      return open.title ? x->waitForWindow(open.title) : std::optional<XWindowId>();
    };
    const std::optional<XWindowId> front = openIt();
    if (open.title) {
      ASSERT_TRUE(front.has_value()) << open.title << " did not open";
    }
    for (const Hostile& hostile : hostiles) {
      SCOPED_TRACE(hostile.what);
      std::vector<XWindowId> targets{frame};
      if (front) targets.push_back(*front);
      for (XWindowId target : targets) {
        std::vector<std::string> args = hostile.args;
        args.insert(args.begin() + 1, std::to_string(target));
        ASSERT_TRUE(otherClient(args));
      }
      ASSERT_TRUE(run->running()) << "Tarvo ended";
    }
    // Keys still work: the window in front closes, and the main window opens
    // About.  The server hands Tarvo the keys after everything sent before
    // them, so by then each reply has failed.
    if (open.title) {
      ASSERT_TRUE(x->keys(*front, open.closeKeys));
      EXPECT_TRUE(x->waitForWindowGone(open.title)) << open.title << " did not close";
      ASSERT_TRUE(openIt().has_value()) << open.title << " did not open again";
    } else {
      ASSERT_TRUE(x->keys(frame, {"alt+h", "a"}));
      EXPECT_TRUE(x->waitForWindow("About Tarvo").has_value()) << "About did not open";
    }
    if (open.serverKilled) {
      x->killServer();
      EXPECT_EQ(run->waitForExit(20s), std::optional<int>(0));
      EXPECT_EQ(readBytes(run->programDir() + "/TARVO.CFG"), std::optional<Bytes>(settingsImage(1, 9, 0)));
      run.reset();
      x.reset();
      continue;
    }
    expectSigtermSaves();
    run.reset();
  }
}

// A session manager's socket that takes connections and never says a word,
// as a hung manager does.
class MuteSessionManager {
 public:
  explicit MuteSessionManager(const std::string& path) : path_(path) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return;
    std::copy(path.begin(), path.end(), address.sun_path);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0)
      return;
    ok_ = true;
    accepter_ = std::thread([this] {
      for (;;) {
        const int c = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;  // the listener was shut down
        accepted_.push_back(c);
      }
    });
  }
  ~MuteSessionManager() {
    shutdown(listener_, SHUT_RDWR);
    if (accepter_.joinable()) accepter_.join();
    for (int c : accepted_) close(c);
    close(listener_);
  }
  bool ok() const { return ok_; }
  std::string address() const {
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    return std::string("local/") + host + ":" + path_;
  }

 private:
  std::string path_;
  int listener_ = -1;
  bool ok_ = false;
  std::thread accepter_;
  std::vector<int> accepted_;
};

TEST_F(HostileInputTest, ASessionManagerThatNeverAnswersHoldsNothing) {
  testing_files::TempDir sockets;
  MuteSessionManager manager(sockets.file("sm"));
  ASSERT_TRUE(manager.ok());
  startTarvo({{"SESSION_MANAGER", manager.address()}});
  const XServer::Geometry g = x->geometry(frame);
  ASSERT_TRUE(x->clickAt(g.x + 7 + 40, g.y + g.height - 6 - 8));
  // A graphical program is started directly: a terminal would itself wait
  // for the same manager.
  ASSERT_TRUE(x->type(frame, "graphical_recorder typed"));
  const auto enter = std::chrono::steady_clock::now();
  ASSERT_TRUE(x->keys(frame, {"Return"}));
  ASSERT_TRUE(helper_record::waitForRecord(run->recordPath("started")).has_value())
      << "the typed command did not start";
  // A frozen program would never start it; one that waited for the manager
  // would take its second.  The bound is generous for a loaded machine.
  const auto started = std::chrono::steady_clock::now() - enter;
  EXPECT_LT(started, 5s);
  std::cerr << "typed command started "
            << std::chrono::duration_cast<std::chrono::milliseconds>(started).count() << " ms after Enter\n";
  const auto term = std::chrono::steady_clock::now();
  expectSigtermSaves();
  std::cerr << "ended "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - term)
                   .count()
            << " ms after SIGTERM\n";
}

// A QuickPick table whose first caption is this, as the file keeps it.
Bytes tableCaptioned(const std::string& caption) {
  Bytes image(1620, 0);
  std::copy(caption.begin(), caption.end(), image.begin());
  return image;
}

std::vector<std::string> linesOf(const std::optional<Bytes>& bytes) {
  std::vector<std::string> lines;
  if (!bytes) return lines;
  std::string text(bytes->begin(), bytes->end()), line;
  for (char c : text) {
    if (c != '\n') {
      line += c;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line + "(cut)");
  return lines;
}

// Two Tarvos on two displays with one home and one program directory, each
// with settings and a QuickPick table of its own: a typed command in each,
// Save as from each onto one name, then SIGTERM to both at once.  Whatever
// one writes over the other's, each file is the whole of one writer's: the
// settings one of the two images, the QuickPick file the last Save as's
// table, the history only whole commands.  What is kept of whom is shown.
TEST_F(HostileInputTest, TwoTarvosInOneHomeLeaveEachFileWholeFromOneWriter) {
  const struct Instance {
    Bytes settings, table;
    std::string command;
  } instances[] = {{settingsImage(1, 9, 0), tableCaptioned("From A"), "graphical_recorder from-a"},
                   {settingsImage(1, 20, 1), tableCaptioned("From B"), "graphical_recorder from-b"}};
  std::unique_ptr<XServer> servers[2];
  std::unique_ptr<TarvoRun> runs[2];
  XWindowId frames[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    servers[i] = std::make_unique<XServer>(1024, 768);
    ASSERT_TRUE(servers[i]->ok());
    runs[i] =
        i == 0 ? std::make_unique<TarvoRun>(*servers[0]) : std::make_unique<TarvoRun>(*servers[1], *runs[0]);
    // Each reads the files as they are when it starts.
    writeBytes(runs[i]->programDir() + "/TARVO.CFG", instances[i].settings);
    writeBytes(runs[i]->programDir() + "/DEFAULT.QP", instances[i].table);
    runs[i]->environment["TARVO_RECORD"] = runs[i]->recordPath(i == 0 ? "a" : "b");
    ASSERT_TRUE(runs[i]->start());
    auto w = servers[i]->waitForWindow("Tarvo");
    ASSERT_TRUE(w.has_value()) << "Tarvo " << i << " did not map";
    frames[i] = *w;
  }
  const std::string home = runs[0]->home(), saved = home + "/shared.qp";
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(instances[i].command);
    XServer& x = *servers[i];
    const XServer::Geometry g = x.geometry(frames[i]);
    ASSERT_TRUE(x.clickAt(g.x + 7 + 40, g.y + g.height - 6 - 8));
    ASSERT_TRUE(x.type(frames[i], instances[i].command));
    ASSERT_TRUE(x.keys(frames[i], {"Return"}));
    ASSERT_TRUE(helper_record::waitForRecord(runs[i]->recordPath(i == 0 ? "a" : "b")).has_value());
    ASSERT_TRUE(x.keys(frames[i], {"alt+f", "s"}));
    auto save = x.waitForWindow("Save QuickPick File");
    ASSERT_TRUE(save.has_value());
    ASSERT_TRUE(x.keys(*save, {"ctrl+a"}));
    ASSERT_TRUE(x.type(*save, saved));
    ASSERT_TRUE(x.keys(*save, {"Return"}));
    if (i == 1) {
      auto replace = x.waitForWindow("Save As");  // the first one's file is there
      ASSERT_TRUE(replace.has_value());
      ASSERT_TRUE(x.keys(*replace, {"Return"}));
    }
    ASSERT_TRUE(x.waitForWindowGone("Save QuickPick File"));
    EXPECT_TRUE(e2e::waitUntil(
        [&] {
          return readBytes(saved) == std::optional<Bytes>(testing_files::textModeForm(instances[i].table));
        },
        10s))
        << "the QuickPick file is not the last Save as's table";
  }
  for (auto& run : runs) ASSERT_EQ(kill(run->pid(), SIGTERM), 0);
  for (auto& run : runs) EXPECT_EQ(run->waitForExit(20s), std::optional<int>(0));

  const std::optional<Bytes> settings = readBytes(runs[0]->programDir() + "/TARVO.CFG");
  EXPECT_TRUE(settings == std::optional<Bytes>(instances[0].settings) ||
              settings == std::optional<Bytes>(instances[1].settings))
      << "the settings are not one writer's whole file";
  std::cerr << "settings kept: " << (settings == std::optional<Bytes>(instances[0].settings) ? "A's" : "B's")
            << "\n";
  std::string kept;
  for (const std::string& line : linesOf(readBytes(home + "/.local/state/tarvo/history"))) {
    EXPECT_TRUE(line == instances[0].command || line == instances[1].command)
        << "a history line not whole: " << line;
    kept += " [" + line + "]";
  }
  std::cerr << "history kept:" << kept << "\n";
}

}  // namespace
