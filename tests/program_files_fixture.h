// A program directory of its own for each test: the executable appears to
// live in a fresh temporary directory, the settings and the table start as
// zero bytes, and nothing shown or queued by an earlier test is left.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/settings.h"
#include "launch/quick_pick.h"
#include "platform/api/pm_win.h"
#include "platform/backends/headless/modal_log.h"
#include "platform/filesys/module_name.h"
#include "tests/temp_dir.h"

namespace testing_files {

class ProgramFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { placeProgramIn(dir.path()); }
  void TearDown() override {
    platform::overrideModuleName(nullptr);
    platform::forgetFileDialogAnswers();
  }

  void placeProgramIn(const std::string& directory) {
    moduleName.path = directory + "/tarvo";
    platform::overrideModuleName(&moduleName);
    settings = Settings{};
    std::memset(&quickPickTable, 0, sizeof quickPickTable);
    platform::forgetShownMessageBoxes();
    platform::forgetShownFileDialogs();
    platform::forgetFileDialogAnswers();
  }

  std::string programFile(const char* name) const {
    return moduleName.path.substr(0, moduleName.path.rfind('/') + 1) + name;
  }

  static Bytes tableImage(const QuickPickTable& table = quickPickTable) {
    const unsigned char* image = reinterpret_cast<const unsigned char*>(&table);
    return Bytes(image, image + sizeof table);
  }
  static void setTableImage(const Bytes& image) {
    ASSERT_EQ(image.size(), sizeof quickPickTable);
    std::memcpy(&quickPickTable, image.data(), image.size());
  }

  // The boxes shown so far, as {text, caption}; every file box has the same
  // style and sits on the desktop.
  static std::vector<std::pair<std::string, std::string>> shownBoxes() {
    std::vector<std::pair<std::string, std::string>> boxes;
    for (const auto& box : platform::shownMessageBoxes()) {
      EXPECT_EQ(box.style, static_cast<ULONG>(MB_OK | MB_ERROR));
      EXPECT_EQ(box.parent, HWND_DESKTOP);
      EXPECT_EQ(box.owner, HWND_DESKTOP);
      EXPECT_EQ(box.id, 0u);
      boxes.emplace_back(box.text, box.caption);
    }
    return boxes;
  }

  TempDir dir;
  platform::ModuleNameOverride moduleName;
};

typedef std::vector<std::pair<std::string, std::string>> Boxes;

inline const std::pair<std::string, std::string> NO_SETTINGS_BOX{
    "Could not load default configuration file 'TARVO.CFG'", "Load Configuration Failure"};
inline const std::pair<std::string, std::string> SETTINGS_NOT_SAVED_BOX{
    "Error saving configuration file 'TARVO.CFG'", "Error"};
inline const std::pair<std::string, std::string> NO_DEFAULT_QUICKPICK_BOX{
    "Could not load default file 'DEFAULT.QP'", "Load Initial Menu"};

}  // namespace testing_files
