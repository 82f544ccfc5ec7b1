// One Tarvo per display and settings files: a second start brings the
// running one forward, with the keyboard in its command field, and ends; on
// another display, or from another program directory, a start runs as usual.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/e2e/x_session.h"
#include "tests/helpers/helper_record.h"
#include "tests/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using e2e::TarvoRun;
using e2e::XServer;
using helper_record::Record;
using helper_record::waitForRecord;
using testing_files::Bytes;
using testing_files::writeBytes;

// A default session (graphical programs directly, others in a terminal),
// no float; no QuickPick entries.
void writeProgramFiles(const TarvoRun& run) {
  writeBytes(run.programDir() + "/TARVO.CFG", Bytes{1, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0});
  writeBytes(run.programDir() + "/DEFAULT.QP", Bytes(1620, 0));
}

size_t mainWindows(const XServer& x) {
  return x.findWindows("Tarvo").size();
}

void shootOnFailure(const XServer& x) {
  if (!::testing::Test::HasFailure()) return;
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string shot = std::string(TARVO_BUILD_DIR) + "/e2e-failure-" + name + ".png";
  x.screenshot(shot);
  std::cerr << "screenshot of the failure: " << shot << "\n";
}

// The way a key bound in the window manager is used: another program has the
// keyboard, the key starts tarvo, and the user types at once.
TEST(SingleInstance, UnderOpenboxASecondStartBringsTheFirstForwardWithTheKeyboardInItsField) {
  XServer x(1024, 768, e2e::Desktop{true, 96});
  ASSERT_TRUE(x.ok());
  TarvoRun first(x);
  writeProgramFiles(first);
  first.environment["TARVO_RECORD"] = first.recordPath("started");
  ASSERT_TRUE(first.start());
  auto frame = x.waitForWindow("Tarvo");
  ASSERT_TRUE(frame.has_value());

  pid_t cover = fork();
  if (cover == 0) {
    setenv("DISPLAY", x.name().c_str(), 1);
    execlp("xterm", "xterm", "-T", "Cover", "-maximized", static_cast<char*>(nullptr));
    _exit(127);
  }
  auto coverWindow = x.waitForWindow("Cover");
  ASSERT_TRUE(coverWindow.has_value());
  ASSERT_TRUE(x.xdotool({"windowactivate", "--sync", std::to_string(*coverWindow)}));
  ASSERT_TRUE(x.clickAt(900, 700));
  ASSERT_TRUE(e2e::waitUntil([&] { return x.focusWindow() != *frame; }, 10s));

  // The key's launcher announced the start; the second start ends the
  // announcement itself, as no window of its will ever map.
  const std::string heard = first.home() + "/startup.heard";
  pid_t listener = fork();
  if (listener == 0) {
    setenv("DISPLAY", x.name().c_str(), 1);
    execl(helper_record::helperPath("startup_listener").c_str(), "startup_listener", heard.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  auto heardLine = [&](const std::string& text) {
    std::ifstream in(heard);
    std::string line;
    while (std::getline(in, line))
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(e2e::waitUntil([&] { return heardLine(" ready"); }, 30s));

  TarvoRun second(x, first);
  // No time in the id: the request goes with the server's time now.
  second.environment["DESKTOP_STARTUP_ID"] = "key-launcher-1_TIME0";
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(second.start());
  EXPECT_EQ(second.waitForExit(), std::optional<int>(0));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_TRUE(first.running());

  EXPECT_TRUE(e2e::waitUntil([&] { return x.focusWindow() == *frame; }, 10s))
      << "Tarvo did not get the keyboard";
  EXPECT_TRUE(e2e::waitUntil(
      [&] {
        auto order = x.stackingOrder();
        auto t = std::find(order.begin(), order.end(), x.topLevelOf(*frame));
        auto c = std::find(order.begin(), order.end(), x.topLevelOf(*coverWindow));
        return t != order.end() && c != order.end() && t > c;
      },
      10s))
      << "Tarvo was not raised above the terminal";
  EXPECT_EQ(mainWindows(x), 1u);

  // No click: the keys go wherever the focus is.
  ASSERT_TRUE(x.xdotool({"type", "--delay", "20", "argv_recorder forward"}));
  ASSERT_TRUE(x.xdotool({"key", "Return"}));
  std::optional<Record> r = waitForRecord(first.recordPath("started"));
  ASSERT_TRUE(r.has_value()) << "the typed command did not start";
  EXPECT_EQ(r->argv.back(), "forward");
  EXPECT_EQ(mainWindows(x), 1u);

  shootOnFailure(x);
  kill(cover, SIGTERM);
  waitpid(cover, nullptr, 0);
}

TEST(SingleInstance, AnotherDisplayOrAnotherProgramDirectoryOpensAWindowOfItsOwn) {
  XServer one(800, 600), two(800, 600);
  ASSERT_TRUE(one.ok() && two.ok());
  TarvoRun first(one);
  writeProgramFiles(first);
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(one.waitForWindow("Tarvo").has_value());

  TarvoRun sameFilesOtherDisplay(two, first);
  ASSERT_TRUE(sameFilesOtherDisplay.start());
  EXPECT_TRUE(two.waitForWindow("Tarvo").has_value());

  TarvoRun otherFilesSameDisplay(one);
  writeProgramFiles(otherFilesSameDisplay);
  ASSERT_TRUE(otherFilesSameDisplay.start());
  EXPECT_TRUE(e2e::waitUntil([&] { return mainWindows(one) == 2; }, 30s));

  EXPECT_TRUE(first.running());
  EXPECT_TRUE(sameFilesOtherDisplay.running());
  EXPECT_TRUE(otherFilesSameDisplay.running());
  shootOnFailure(one);
}

}  // namespace
