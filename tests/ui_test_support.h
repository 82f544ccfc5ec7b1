// What the user-interface tests share: the whole program run in process on
// the headless backend, from a program directory of its own (a fresh
// temporary directory, with the help library beside the executable unless a
// test takes it away), with every session start recorded and a fatal exit
// recorded instead of ending the test binary.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/settings.h"
#include "files/text_mode_file.h"
#include "launch/command_completion.h"
#include "launch/command_history.h"
#include "launch/quick_pick.h"
#include "platform/api/pm_win.h"
#include "platform/api/resources.h"
#include "platform/api/run_state.h"
#include "platform/backends/headless/headless_driver.h"
#include "platform/backends/headless/modal_log.h"
#include "platform/window/help_manager.h"
#include "platform/window/window_core.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "tests/program_files_fixture.h"
#include "tests/recording_session_starter.h"
#include "tests/scoped_environment.h"
#include "ui/app_state.h"
#include "ui/start_up.h"

namespace ui_test {

namespace hl = platform::headless;
using testing_files::Bytes;

inline std::optional<int>& recordedExitStatus() {
  static std::optional<int> status;
  return status;
}

inline void recordExit(int status) {
  recordedExitStatus() = status;
}

struct Box {
  std::string text;
  std::string caption;
  ULONG id;
  ULONG style;
  bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "{\"" << box.text << "\", \"" << box.caption << "\", " << box.id << ", 0x" << std::hex
             << box.style << std::dec << "}";
}

// The boxes of the program, as it shows them.
inline const Box NO_QUICKPICK_BOX{testing_files::NO_DEFAULT_QUICKPICK_BOX.first,
                                  testing_files::NO_DEFAULT_QUICKPICK_BOX.second, 0, 0x0040};
inline const Box NO_SETTINGS_BOX{testing_files::NO_SETTINGS_BOX.first, testing_files::NO_SETTINGS_BOX.second,
                                 0, 0x0040};
inline const Box SETTINGS_NOT_SAVED_BOX{testing_files::SETTINGS_NOT_SAVED_BOX.first,
                                        testing_files::SETTINGS_NOT_SAVED_BOX.second, 0, 0x0040};
inline const Box HELP_FAILED_BOX{"Help Terminated Due to Error", "Help Creation Error", 1, 0x4000};

class UiTest : public testing_files::ProgramFilesTest {
 protected:
  void SetUp() override {
    ProgramFilesTest::SetUp();
    resetForAnotherRun();
    recordedExitStatus().reset();
    setExitFunction(recordExit);
    platform::setSessionStarter(&starter);
    platform::clearHelpRecords();
    // The help library is looked for in the current directory and along
    // HELP before the program's directory: neither may hold one here.
    savedDirectory = std::filesystem::current_path();
    std::filesystem::create_directory(dir.file("cwd"));
    std::filesystem::current_path(dir.file("cwd"));
    environment.unset("HELP");
    // The command history is kept under the test's own directory.
    environment.set("XDG_STATE_HOME", dir.file("state"));
    placeHelpLibrary();
  }

  void TearDown() override {
    std::filesystem::current_path(savedDirectory);
    platform::setSessionStarter(nullptr);
    setExitFunction(nullptr);
    hl::reset();
    // A run may have registered resources of the test's own.
    platform::registerProgramResources(platform::programResources());
    ProgramFilesTest::TearDown();
  }

  // The program's help library, beside the program.
  void placeHelpLibrary() const {
    std::filesystem::copy_file(std::string(TARVO_SOURCE_DIR) + "/resources/TARVO.HLP",
                               programFile("TARVO.HLP"));
  }

  // The scripted user and the program's state as a run begins with them, for
  // one more run within a test.
  static void resetForAnotherRun() {
    hl::reset();
    platform::resetRunState();
  }

  // The whole program, until the script has run out or the user ended it.
  int runProgram(const platform::ResourceModule& resources = platform::programResources()) {
    return runTarvo(resources);
  }

  // --- Files beside the program ------------------------------------------------

  void writeSettingsFile(LONG sessionOption, LONG floatInterval, LONG floatEnabled) {
    Settings values{sessionOption, floatInterval, floatEnabled};
    writeProgramFile("TARVO.CFG", &values, sizeof values);
  }

  void writeQuickPickFile(const QuickPickTable& table) {
    writeProgramFile("DEFAULT.QP", &table, sizeof table);
  }

  // Through the program's own file form, as the program would have saved it.
  void writeProgramFile(const char* name, const void* data, ULONG size) {
    TextModeFile file;
    ASSERT_TRUE(file.openForWriting(programFile(name).c_str()));
    ASSERT_EQ(file.writeItem(data, size), 1u);
    ASSERT_TRUE(file.close());
  }

  static QuickPickEntry makeEntry(const char* caption, const char* pathName, const char* arguments,
                                  LONG appType) {
    QuickPickEntry entry{};
    std::memcpy(entry.caption, caption, std::min(std::strlen(caption), sizeof entry.caption));
    std::memcpy(entry.pathName, pathName, std::min(std::strlen(pathName), sizeof entry.pathName));
    std::memcpy(entry.arguments, arguments, std::min(std::strlen(arguments), sizeof entry.arguments));
    entry.appType = appType;
    return entry;
  }

  // --- What the user sees ------------------------------------------------------

  static std::vector<Box> boxes() {
    std::vector<Box> out;
    for (const platform::ShownMessageBox& box : platform::shownMessageBoxes()) {
      EXPECT_EQ(box.parent, HWND_DESKTOP);
      EXPECT_EQ(box.owner, HWND_DESKTOP);
      out.push_back({box.text, box.caption, box.id, box.style});
    }
    return out;
  }

  static std::vector<std::string> quickPickItemTexts() {
    std::vector<std::string> texts;
    for (USHORT id = IDM_QUICKPICK1; id <= IDM_QUICKPICK5; ++id)
      texts.push_back(hl::menuItemText(id, appState.frameWindow));
    return texts;
  }

  // The period of the float timer, if it runs.
  static std::optional<ULONG> floatTimerPeriod() {
    for (const platform::core::Timer& timer : platform::core::coreState().timers)
      if (timer.hwnd == appState.clientWindow && timer.id == TID_FLOAT) return timer.period;
    return std::nullopt;
  }

  // Replaces the text of a control of the open dialog as a user would:
  // click it, delete what is there, type the new text.
  static void retype(USHORT id, const std::string& text) {
    hl::click(hl::dialogItem(id));
    hl::pressKey(VK_END);
    for (size_t i = hl::itemText(id).size(); i > 0; --i) hl::pressKey(VK_BACKSPACE);
    hl::typeText(text);
  }

  // Another program's window, active and on top.
  static HWND coverWithAnotherWindow() {
    ULONG flags = FCF_TITLEBAR | FCF_BORDER;
    HWND other = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Other", 0, 0, 0, nullptr);
    WinSetWindowPos(other, HWND_TOP, 0, 0, 300, 200,
                    SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    return other;
  }

  platform::RecordingSessionStarter starter;
  std::filesystem::path savedDirectory;
  ScopedEnvironment environment;
};

}  // namespace ui_test
