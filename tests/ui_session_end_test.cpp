// The desktop ending the program or asking it to save (a signal, the session
// manager): the program ends as its own Exit ends it, and the settings are
// written however the session ends.
#include "platform/window/window_input.h"
#include "tests/ui_test_support.h"

namespace ui_test {
namespace {

using testing_files::readBytes;

Bytes settingsFileOf(LONG sessionOption, LONG floatInterval, LONG floatEnabled) {
  const Settings values{sessionOption, floatInterval, floatEnabled};
  return Bytes(reinterpret_cast<const unsigned char*>(&values),
               reinterpret_cast<const unsigned char*>(&values) + sizeof values);
}

class UiSessionEndTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    writeSettingsFile(0, 30, 0);
    writeQuickPickFile(QuickPickTable{});
  }
};

TEST_F(UiSessionEndTest, AnEndRequestEndsTheProgramAsExitDoesWithADialogOpen) {
  bool ranAfterTheEnd = false;
  hl::scheduleOutsideModals([] {
    settings.floatInterval = 45;  // as the Options dialog leaves it
    hl::chooseMenuItem(IDM_SESSIONOPTIONS);
  });
  // Asked twice, as by a second signal: the program ends once.
  hl::scheduleInModal(IDD_SESSIONOPTIONS, [] {
    platform::inputEndRequest();
    platform::inputEndRequest();
  });
  hl::scheduleOutsideModals([&] { ranAfterTheEnd = true; });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_FALSE(ranAfterTheEnd);
  EXPECT_EQ(hl::scriptLength(), 1u);
  EXPECT_EQ(readBytes(programFile("TARVO.CFG")), settingsFileOf(0, 45, 0));
  EXPECT_EQ(boxes(), std::vector<Box>{});
  EXPECT_FALSE(recordedExitStatus().has_value());
}

TEST_F(UiSessionEndTest, ASaveRequestWritesTheSettingsAndTheProgramRunsOn) {
  int done = 0;
  std::optional<Bytes> whenDone, afterwards;
  hl::scheduleOutsideModals([&] {
    settings.sessionOption = 1;
    platform::inputSaveRequest(
        [](void* count, bool saved) {
          EXPECT_TRUE(saved);
          ++*static_cast<int*>(count);
        },
        &done);
  });
  hl::scheduleWhen([&] { return done == 1; },
                   [&] {
                     whenDone = readBytes(programFile("TARVO.CFG"));
                     settings.floatEnabled = 1;
                   });
  hl::scheduleOutsideModals([&] { afterwards = readBytes(programFile("TARVO.CFG")); });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(whenDone, settingsFileOf(1, 30, 0));
  // Saved only when asked; the end of the run saves again.
  EXPECT_EQ(afterwards, settingsFileOf(1, 30, 0));
  EXPECT_EQ(readBytes(programFile("TARVO.CFG")), settingsFileOf(1, 30, 1));
}

TEST_F(UiSessionEndTest, ASaveRequestThatCannotWriteTheSettingsTellsTheAskerSo) {
  // A directory in the settings file's place: every save fails.
  std::filesystem::remove(programFile("TARVO.CFG"));
  std::filesystem::create_directory(programFile("TARVO.CFG"));
  std::vector<bool> answers;
  hl::scheduleOutsideModals([&] {
    platform::inputSaveRequest(
        [](void* seen, bool saved) { static_cast<std::vector<bool>*>(seen)->push_back(saved); }, &answers);
  });
  // The save's box is answered as by an idle user.
  hl::scheduleWhen([&] { return !answers.empty(); }, [] { hl::chooseMenuItem(IDM_EXIT); });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(boxes(), (std::vector<Box>{NO_SETTINGS_BOX, SETTINGS_NOT_SAVED_BOX, SETTINGS_NOT_SAVED_BOX}));
}

}  // namespace
}  // namespace ui_test
