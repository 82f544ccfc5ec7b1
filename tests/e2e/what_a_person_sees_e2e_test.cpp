// The real program as a person sees it, on a bare server and under a window
// manager, at 96 and 192 dpi: the texts of its windows read back from the
// screen's pixels, and the mouse used as on any X desktop.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
using helper_record::Record;
using helper_record::waitForRecord;
using testing_files::Bytes;
using testing_files::writeBytes;

std::string desktopName(const Desktop& d) {
  return std::string(d.windowManager ? "openbox" : "bare") + "_" + std::to_string(d.dpi);
}

class WhatAPersonSees : public ::testing::TestWithParam<Desktop> {
 protected:
  void TearDown() override {
    if (HasFailure() && x && x->ok()) x->screenshot(shot("failure"));
    if (other > 0) {
      kill(other, SIGTERM);
      waitpid(other, nullptr, 0);
    }
  }

  // Where the screenshots stay: in the build tree, one directory for each
  // desktop.
  std::string shot(const std::string& name) const {
    const std::string dir = std::string(TARVO_BUILD_DIR) + "/e2e-shots/" + desktopName(GetParam());
    fs::create_directories(dir);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info->name();
    test = test.substr(0, test.find('/'));
    return dir + "/" + test + "-" + name + ".png";
  }

  // Tarvo on a server of its own; with settings, a TARVO.CFG of the
  // defaults beside it, else none.
  void startTarvo(bool withSettings) {
    const int scale = GetParam().dpi / 96;
    x = std::make_unique<XServer>(1024 * scale, 768 * scale, GetParam());
    ASSERT_TRUE(x->ok()) << "the X server (or its window manager) did not start";
    run = std::make_unique<TarvoRun>(*x);
    if (withSettings)
      writeBytes(run->programDir() + "/TARVO.CFG", Bytes{1, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0});
    writeBytes(run->programDir() + "/DEFAULT.QP", Bytes(1620, 0));
    run->environment["TARVO_RECORD"] = run->recordPath("started");
    ASSERT_TRUE(run->start());
  }

  void waitForFrame() {
    auto w = x->waitForWindow("Tarvo");
    ASSERT_TRUE(w.has_value()) << "the main window did not map";
    frame = *w;
  }

  // The window's texts are on the screen.
  void expectTexts(XWindowId window, const std::string& name, const std::vector<std::string>& texts) {
    std::string missing = x->textsNotOnScreen(window, shot(name), texts);
    EXPECT_EQ(missing, "") << name;
  }

  // The caption, drawn by the window manager; a bare server draws none.
  std::vector<std::string> withCaption(const std::string& caption, std::vector<std::string> texts) const {
    if (GetParam().windowManager) texts.push_back(caption);
    return texts;
  }

  // A point in the entry field: it lies 6 pels (at 96 dpi) above the bottom
  // of the frame's interior, the X window.
  std::pair<int, int> entryFieldPoint() const {
    const int scale = GetParam().dpi / 96;
    XServer::Geometry g = x->geometry(frame);
    return {g.x + 47 * scale, g.y + g.height - 14 * scale};
  }

  std::unique_ptr<XServer> x;
  std::unique_ptr<TarvoRun> run;
  XWindowId frame = 0;
  pid_t other = -1;
};

TEST_P(WhatAPersonSees, TheMenuBarItsPullDownsAndTheDialogsRead) {
  startTarvo(true);
  waitForFrame();
  expectTexts(frame, "main", withCaption("Tarvo", {"File", "Options", "QuickPick", "Help"}));
  struct Dialog {
    std::vector<std::string> keys;
    std::string title;
    std::vector<std::string> texts;
  };
  const Dialog dialogs[] = {
      {{"alt+o", "g"}, "Options", {"Float Tarvo to Surface", "Enabled", "30", "OK", "Cancel"}},
      {{"alt+o", "t"}, "Tarvo Options", {"Default Session", "DOS Window", "OS/2 Window", "OK", "Cancel"}},
      {{"alt+h", "a"}, "About Tarvo", {"A program launcher for X11 desktops", "Version: 1.0", "OK"}},
      {{"alt+q", "Up", "Right", "Return"},
       "Edit Program Properties",
       {"Menu Caption", "Path and Filename", "Arguments", "Application Type", "PM Application", "OK",
        "Cancel"}},
  };
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.title);
    ASSERT_TRUE(x->keys(frame, d.keys));
    auto dialog = x->waitForWindow(d.title);
    ASSERT_TRUE(dialog.has_value());
    std::string name = d.title;
    for (char& c : name)
      if (c == ' ') c = '_';
    expectTexts(*dialog, name, withCaption(d.title, d.texts));
    ASSERT_TRUE(x->keys(*dialog, {"Escape"}));
    ASSERT_TRUE(x->waitForWindowGone(d.title));
  }
}

// The boxes' OK, in the focus's dotted frame, is more than OCR reads
// reliably; the backend's tests read it from the button's box alone.
TEST_P(WhatAPersonSees, TheMessageBoxesSayWhatFailed) {
  // No TARVO.CFG: the box says so before the main window shows.
  startTarvo(false);
  auto box = x->waitForWindow("Load Configuration Failure");
  ASSERT_TRUE(box.has_value());
  expectTexts(
      *box, "load_failure",
      withCaption("Load Configuration Failure", {"Could not load default configuration file 'TARVO.CFG'"}));
  ASSERT_TRUE(x->keys(*box, {"Return"}));
  waitForFrame();
  // A program that is nowhere: the box gives the session manager's code.
  auto [fx, fy] = entryFieldPoint();
  ASSERT_TRUE(x->clickAt(fx, fy));
  ASSERT_TRUE(x->type(frame, "no-such-program-anywhere"));
  ASSERT_TRUE(x->keys(frame, {"Return"}));
  box = x->waitForWindow("Fatal Error!");
  ASSERT_TRUE(box.has_value());
  expectTexts(*box, "fatal_error", withCaption("Fatal Error!", {"TarvoDosStartSession ERROR 2"}));
}

TEST_P(WhatAPersonSees, TheMiddleButtonPastesTheSelectionIntoTheCommandFieldAndTheRightButtonDoesNot) {
  startTarvo(true);
  waitForFrame();
  // Another client's selection: the command to start.
  other = fork();
  if (other == 0) {
    setenv("DISPLAY", x->name().c_str(), 1);
    execl(TARVO_X_OTHER_CLIENT, TARVO_X_OTHER_CLIENT, "0", "0", "10", "10", "argv_recorder pasted",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(e2e::waitUntil([&] { return x->selectionOwned("PRIMARY"); }, 30s));
  // The field has not the focus before the click: the middle button gives
  // it, and the right button pastes nothing before it.
  auto [fx, fy] = entryFieldPoint();
  ASSERT_TRUE(x->xdotool({"mousemove", "--sync", std::to_string(fx), std::to_string(fy)}));
  ASSERT_TRUE(x->xdotool({"click", "3"}));
  ASSERT_TRUE(x->xdotool({"click", "2"}));
  expectTexts(frame, "pasted", {"argv_recorder pasted"});
  ASSERT_TRUE(x->xdotool({"key", "Return"}));
  std::optional<Record> r = waitForRecord(run->recordPath("started"));
  ASSERT_TRUE(r.has_value()) << "Enter started nothing";
  EXPECT_EQ(r->argv, (std::vector<std::string>{helperPath("argv_recorder"), "pasted"}));
}

// Help asked for and the program left at once, before the help viewer is
// mapped, with a settings file that cannot be saved: the viewer goes with
// its instance while the save's error box is open, and the program ends as
// it should (under AddressSanitizer too, which reports any use of the
// viewer after it went).
TEST_P(WhatAPersonSees, HelpAskedForJustBeforeAFailingExitEndsTheProgramCleanly) {
  const int scale = GetParam().dpi / 96;
  x = std::make_unique<XServer>(1024 * scale, 768 * scale, GetParam());
  ASSERT_TRUE(x->ok());
  run = std::make_unique<TarvoRun>(*x);
  writeBytes(run->programDir() + "/DEFAULT.QP", Bytes(1620, 0));
  // The settings file leads into a directory that is not there: it can be
  // neither read nor written.
  fs::create_symlink(run->home() + "/gone/TARVO.CFG", run->programDir() + "/TARVO.CFG");
  ASSERT_TRUE(run->start());
  auto box = x->waitForWindow("Load Configuration Failure");
  ASSERT_TRUE(box.has_value());
  ASSERT_TRUE(x->keys(*box, {"Return"}));
  waitForFrame();
  ASSERT_TRUE(x->xdotool({"windowfocus", "--sync", std::to_string(frame)}));
  ASSERT_TRUE(x->xdotool({"key", "--delay", "0", "F1", "alt+f", "e"}));
  box = x->waitForWindow("Error", 10s);
  if (!box) {
    // On a loaded machine the viewer can come up first and take the keys:
    // the program is ended as a logout ends it, through the same save.
    ASSERT_EQ(kill(run->pid(), SIGTERM), 0);
    box = x->waitForWindow("Error");
  }
  ASSERT_TRUE(box.has_value()) << "no box for the failed save";
  ASSERT_TRUE(x->keys(*box, {"Return"}));
  EXPECT_EQ(run->waitForExit(30s), std::optional<int>(0));
}

std::string nameOf(const ::testing::TestParamInfo<Desktop>& info) {
  return desktopName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WhatAPersonSees,
                         ::testing::Values(Desktop{false, 96}, Desktop{true, 96}, Desktop{false, 192},
                                           Desktop{true, 192}),
                         nameOf);

}  // namespace
