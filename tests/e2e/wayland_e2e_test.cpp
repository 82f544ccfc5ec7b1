// Tarvo on a Wayland desktop, through XWayland: weston with its own X window
// manager (rootless XWayland, which tells no frame extents and no work area),
// nested in an Xvfb of the test's own and driven with XTest there, over
// weston's window.  Weston's headless backend would map windows too, but its
// XWayland ends at the first XTest event, having no input devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/e2e/x_session.h"
#include "tests/helpers/helper_record.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::TarvoRun;
using e2e::XServer;
using helper_record::Record;
using helper_record::waitForRecord;
using testing_files::Bytes;
using testing_files::writeBytes;

constexpr int kOutputWidth = 1024, kOutputHeight = 768;

bool onPath(const std::string& program) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (access((std::string(dir) + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Weston on the outer server, its output window at the outer screen's
// top-left corner, with XWayland for X clients.
class Weston {
 public:
  Weston(const XServer& outer, const testing_files::TempDir& dir) : runtime_(dir.file("runtime")) {
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(dir.file("home"));
    const std::string log = dir.file("weston.log");
    socket_ = "tarvo-test-" + std::to_string(getpid());
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      setenv("DISPLAY", outer.name().c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
      setenv("HOME", dir.file("home").c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      const std::string width = "--width=" + std::to_string(kOutputWidth),
                        height = "--height=" + std::to_string(kOutputHeight), socket = "--socket=" + socket_;
      execlp("weston", "weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland", "--no-config",
             "--idle-time=0", width.c_str(), height.c_str(), socket.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Read by hand rather than with <regex>, whose inlined automaton GCC 12
    // warns about at -O2 (a false maybe-uninitialized), failing -Werror builds.
    const std::string listening = "xserver listening on display :";
    e2e::waitUntil(
        [&] {
          std::ifstream in(log);
          std::stringstream text;
          text << in.rdbuf();
          const std::string all = text.str();
          const auto at = all.find(listening);
          if (at == std::string::npos) return false;
          const auto digits = at + listening.size();
          auto end = digits;
          while (end < all.size() && all[end] >= '0' && all[end] <= '9') ++end;
          if (end == digits) return false;
          display_ = all.substr(digits - 1, end - digits + 1);
          return true;
        },
        60s);
  }
  ~Weston() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  const std::string& xDisplay() const { return display_; }
  const std::string& socket() const { return socket_; }
  const std::string& runtimeDir() const { return runtime_; }

 private:
  std::string runtime_, socket_, display_;
  pid_t pid_ = -1;
};

bool whollyOnOutput(const XServer::Geometry& g) {
  return g.x >= 0 && g.y >= 0 && g.x + g.width <= kOutputWidth && g.y + g.height <= kOutputHeight;
}

std::string text(const XServer::Geometry& g) {
  return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
         std::to_string(g.y);
}

// Reads the texts back from the output's pixels where a window lies (the
// outer server's at the same place: XWayland's own windows cannot be read
// back one by one), for at most 30 s; empty when all are found.
std::string textsOnOutput(const XServer& outer, const XServer::Geometry& g, const std::string& png,
                          const std::vector<std::string>& texts) {
  const std::string helper = std::string(TARVO_SOURCE_DIR) + "/scripts/screen_text.sh";
  std::vector<std::string> expect = {"bash", helper, "expect", png};
  expect.insert(expect.end(), texts.begin(), texts.end());
  const std::string crop = std::to_string(g.width) + "x" + std::to_string(g.height) + "+" +
                           std::to_string(g.x) + "+" + std::to_string(g.y);
  const bool found = e2e::waitUntil(
      [&] {
        return outer.screenshot(png) &&
               e2e::runCommand({"convert", png, "-crop", crop, "+repage", png}, outer.name()) == 0 &&
               e2e::runCommand(expect, outer.name()) == 0;
      },
      30s);
  return found ? std::string() : "not read back from " + png;
}

TEST(WaylandDesktop, UnderWestonTarvoIsOnTheOutputItsDialogAndBoxShowAndAStartGetsTheActivationToken) {
  if (!onPath("weston") || !onPath("Xwayland")) GTEST_SKIP() << "weston or Xwayland is not installed";
  XServer outer(1280, 1024);
  ASSERT_TRUE(outer.ok());

  testing_files::TempDir dir;
  Weston weston(outer, dir);
  ASSERT_FALSE(weston.xDisplay().empty()) << "weston did not start its X server";
  XServer inner(weston.xDisplay(), e2e::Desktop{true, 96, "weston"}, 60s);
  ASSERT_TRUE(inner.ok()) << "no connection to XWayland";
  // What the output showed when a step failed.
  struct ShotOnFailure {
    const XServer& outer;
    ~ShotOnFailure() {
      if (::testing::Test::HasFailure())
        outer.screenshot(std::string(TARVO_BUILD_DIR) + "/e2e-failure-weston.png");
    }
  } shot{outer};

  TarvoRun run(inner);
  writeBytes(run.programDir() + "/TARVO.CFG", Bytes{1, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0});
  writeBytes(run.programDir() + "/DEFAULT.QP", Bytes(1620, 0));
  fs::create_directories(run.home() + "/.local/share/applications");
  std::ofstream(run.home() + "/.local/share/applications/recorder.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=graphical_recorder\nStartupNotify=true\n";
  run.environment["TARVO_RECORD"] = run.recordPath("started");
  run.environment["WAYLAND_DISPLAY"] = weston.socket();
  run.environment["XDG_RUNTIME_DIR"] = weston.runtimeDir();
  run.environment["XDG_SESSION_TYPE"] = "wayland";
  ASSERT_TRUE(run.start());
  auto frame = inner.waitForWindow("Tarvo");
  ASSERT_TRUE(frame.has_value()) << "the main window did not map";
  // Weston makes its frame at the screen's corner and moves it to its place
  // after the map: the place is the one that holds for a second.
  XServer::Geometry g = inner.geometry(*frame);
  auto stayed = std::chrono::steady_clock::now();
  e2e::waitUntil(
      [&] {
        const XServer::Geometry now = inner.geometry(*frame);
        if (now.x != g.x || now.y != g.y || now.width != g.width || now.height != g.height) {
          g = now;
          stayed = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - stayed >= 1s;
      },
      30s);
  ASSERT_TRUE(whollyOnOutput(g)) << "the main window is at " << text(g) << ", not wholly on the "
                                 << kOutputWidth << "x" << kOutputHeight << " output";
  // Room for weston's title bar above the interior.
  EXPECT_GE(g.y, 20) << text(g);

  // The output's pixels are the outer server's at the same place.  Weston
  // follows the pointer by its moves within its window, so the pointer comes
  // in from outside it for each click, which places it absolutely.
  auto click = [&](int x, int y) {
    const bool there = e2e::waitUntil(
        [&] {
          // Weston takes the way out and back in only with a pause between.
          bool moved = outer.xdotool({"mousemove", "1270", "1010"});
          std::this_thread::sleep_for(200ms);
          return moved && outer.xdotool({"mousemove", std::to_string(x), std::to_string(y)}) &&
                 e2e::waitUntil([&] { return inner.pointer() == std::make_pair(x, y); }, 1s);
        },
        20s);
    return there && outer.xdotool({"click", "1"});
  };
  auto keys = [&](const std::vector<std::string>& names) {
    for (const std::string& k : names)
      if (!outer.xdotool({"key", "--delay", "40", k})) return false;
    return true;
  };
  ASSERT_TRUE(click(g.x + 40, g.y + g.height - 14));
  ASSERT_TRUE(e2e::waitUntil([&] { return inner.focusWindow() == *frame; }, 10s)) << "Tarvo has no keyboard";

  // A dialog, on the output.
  // The pull-down, under its menu item now that Tarvo knows where weston
  // put its frame, then its General options.
  const std::vector<XWindowId> before = inner.stackingOrder();
  ASSERT_TRUE(keys({"alt+o"}));
  std::optional<XWindowId> pullDown;
  ASSERT_TRUE(e2e::waitUntil(
      [&] {
        for (XWindowId w : inner.stackingOrder())
          if (std::find(before.begin(), before.end(), w) == before.end()) pullDown = w;
        return pullDown.has_value();
      },
      10s));
  const XServer::Geometry p = inner.geometry(*pullDown);
  EXPECT_TRUE(p.x >= g.x && p.x < g.x + g.width && p.y >= g.y && p.y < g.y + g.height)
      << "the pull-down is at " << text(p) << ", away from the main window at " << text(g);
  ASSERT_TRUE(keys({"g"}));
  auto dialog = inner.waitForWindow("Options");
  ASSERT_TRUE(dialog.has_value()) << "the Options dialog did not show";
  EXPECT_TRUE(e2e::waitUntil([&] { return whollyOnOutput(inner.geometry(*dialog)); }, 10s))
      << text(inner.geometry(*dialog));
  ASSERT_TRUE(keys({"Escape"}));
  ASSERT_TRUE(inner.waitForWindowGone("Options"));

  // A box, on the output, saying what failed.  Weston gives the keyboard
  // to no window when the dialog goes: the user clicks into the field.
  ASSERT_TRUE(click(g.x + 40, g.y + g.height - 14));
  ASSERT_TRUE(e2e::waitUntil([&] { return inner.focusWindow() == *frame; }, 10s));
  ASSERT_TRUE(outer.xdotool({"type", "--delay", "30", "no-such-program-anywhere"}));
  ASSERT_TRUE(keys({"Return"}));
  auto box = inner.waitForWindow("Fatal Error!");
  ASSERT_TRUE(box.has_value()) << "no error box";
  EXPECT_TRUE(e2e::waitUntil([&] { return whollyOnOutput(inner.geometry(*box)); }, 10s))
      << text(inner.geometry(*box));
  EXPECT_EQ(
      textsOnOutput(outer, inner.geometry(*box), std::string(TARVO_BUILD_DIR) + "/e2e-shots-weston-box.png",
                    {"TarvoDosStartSession ERROR 2"}),
      "");
  ASSERT_TRUE(keys({"Return"}));
  ASSERT_TRUE(inner.waitForWindowGone("Fatal Error!"));

  // A typed command whose entry asks for startup notification.
  ASSERT_TRUE(click(g.x + 40, g.y + g.height - 14));
  ASSERT_TRUE(e2e::waitUntil([&] { return inner.focusWindow() == *frame; }, 10s));
  ASSERT_TRUE(keys({"End"}));
  ASSERT_TRUE(outer.xdotool({"key", "--repeat", "30", "--delay", "10", "BackSpace"}));
  ASSERT_TRUE(outer.xdotool({"type", "--delay", "30", "graphical_recorder wl"}));
  ASSERT_TRUE(keys({"Return"}));
  std::optional<Record> r = waitForRecord(run.recordPath("started"));
  ASSERT_TRUE(r.has_value()) << "the typed command did not start";
  EXPECT_EQ(r->argv.back(), "wl");
  const std::optional<std::string> id = r->variable("DESKTOP_STARTUP_ID");
  ASSERT_TRUE(id.has_value() && !id->empty());
  EXPECT_EQ(r->variable("XDG_ACTIVATION_TOKEN"), id);
  EXPECT_EQ(r->variable("WAYLAND_DISPLAY"), std::optional<std::string>(weston.socket()));
  EXPECT_EQ(r->variable("XDG_SESSION_TYPE"), std::optional<std::string>("wayland"));

  if (::testing::Test::HasFailure())
    outer.screenshot(std::string(TARVO_BUILD_DIR) + "/e2e-failure-weston.png");
}

}  // namespace
