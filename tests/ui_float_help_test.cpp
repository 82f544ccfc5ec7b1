// The float timer that brings the main window up, and the help the menu
// offers.
#include "tests/ui_test_support.h"

namespace ui_test {
namespace {

// The QuickPick file is in place before each test, since a missing one puts up a box at start-up.
// The settings file is left to the tests, because the float interval and switch are what they
// vary.
class UiFloatTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    writeQuickPickFile(QuickPickTable{});
  }
};

TEST_F(UiFloatTest, TheFirstPaintStartsTheTimerWhenTheSettingsAskForIt) {
  struct Row {
    LONG floatEnabled;
    LONG floatInterval;
    std::optional<ULONG> period;
  };
  // The interval is in seconds and the period in milliseconds, so 60 becomes 60000. The interval
  // -1 falls back to 30 seconds. A switch of 2 starts no timer here, just as 0 does, so only 1
  // asks for one.
  const Row rows[] = {
      {1, 30, 30000u}, {1, 60, 60000u}, {1, -1, 30000u}, {0, 30, std::nullopt}, {2, 30, std::nullopt}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.floatEnabled << ", " << row.floatInterval);
    resetForAnotherRun();
    // The settings are read at start-up, so each row's file has to be written before its
    // runProgram.
    writeSettingsFile(0, row.floatInterval, row.floatEnabled);
    std::optional<ULONG> period;
    // Neither 0 nor 1, so a scheduled step that never ran fails the check below. The empty period
    // alone would pass for the rows that expect no timer.
    LONG running = -1;
    hl::scheduleOutsideModals([&] {
      period = floatTimerPeriod();
      running = appState.timerRunning;
    });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(period, row.period);
    EXPECT_EQ(running, row.period ? 1 : 0);
  }
}

// All rows share one run, so the timer's state carries over from row to row. The fourth row shows
// why: the interval becomes 45, but the switch of 2 leaves the timer alone, and the period stays
// at the 10000 that the third row set.
TEST_F(UiFloatTest, ApplyFloatStartsRestartsAndStopsTheTimerAsTheSettingsSay) {
  struct Row {
    const char* name;
    LONG floatEnabled;
    LONG floatInterval;
    std::optional<ULONG> period;  // afterwards
    LONG timerRunning;            // afterwards
  };
  // In this order, each row from the state the one before left.
  const Row rows[] = {
      {"off while no timer runs: nothing", 0, 30, std::nullopt, 0},
      {"on: started", 1, 30, 30000u, 1},
      {"on again with a new interval: restarted", 1, 10, 10000u, 1},
      {"2 while it runs: nothing", 2, 45, 10000u, 1},
      {"off while it runs: stopped", 0, 45, std::nullopt, 0},
      {"2 while no timer runs: nothing", 2, 45, std::nullopt, 0},
      {"on with 0 seconds: started with the shortest period", 1, 0, 50u, 1},
      {"on with 61 seconds: held to 60", 1, 61, 60000u, 1},
      {"on with an interval no period holds: held to 60", 1, 0x7FFFFFFF, 60000u, 1},
      {"on with a negative interval: the default 30 seconds", 1, -5, 30000u, 1},
      {"on with the most negative interval: the default 30 seconds", 1, INT32_MIN, 30000u, 1},
  };
  // Start-up must leave the timer off, because the first row expects to find none running.
  writeSettingsFile(0, 30, 0);
  hl::scheduleOutsideModals([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      settings.floatEnabled = row.floatEnabled;
      settings.floatInterval = row.floatInterval;
      // WinSendMsg returns only when the window has handled the message, so the timer can be
      // looked at straight afterwards. A posted message would still be waiting at that point.
      EXPECT_EQ(WinSendMsg(appState.frameWindow, UM_APPLYFLOAT, MPVOID, MPVOID), nullptr);
      EXPECT_EQ(floatTimerPeriod(), row.period);
      EXPECT_EQ(appState.timerRunning, row.timerRunning);
    }
  });
  EXPECT_EQ(runProgram(), 0);
  // An empty script proves that the step with the loop ran. Without this check, a step that was
  // never reached would skip every row and the test would still pass.
  EXPECT_EQ(hl::scriptLength(), 0u);
}

// The interval of 30 seconds gives a tick at 30000 ms. The clock goes to 29999, where the other
// window must still be on top, and then 1 ms further, where the frame must be.
TEST_F(UiFloatTest, EachTickRaisesTheFrameWithoutActivatingItAlsoWhileADialogIsOpen) {
  writeSettingsFile(0, 30, 1);
  HWND other = 0;
  std::vector<HWND> topAfter29999, topAfter30000, topInDialog;
  HWND activeAfter30000 = 0, activeInDialog = 0;
  HWND dialog = 0;
  hl::scheduleOutsideModals([&] { other = coverWithAnotherWindow(); });
  hl::scheduleOutsideModals([] { hl::advanceClock(29999); });
  hl::scheduleOutsideModals([&] { topAfter29999 = hl::zOrder(); });
  hl::scheduleOutsideModals([] { hl::advanceClock(1); });
  hl::scheduleOutsideModals([&] {
    topAfter30000 = hl::zOrder();
    activeAfter30000 = hl::activeWindow();
    hl::chooseMenuItem(IDM_SESSIONOPTIONS);
  });
  // With the session dialog open, the other window comes up again; the
  // next tick brings the frame up, its dialog with it.
  hl::scheduleInModal(IDD_SESSIONOPTIONS, [&] {
    // The handle is copied while the dialog is open, because the checks that need it come after
    // the run.
    dialog = hl::openModal()->window;
    // Activating the other window as well as raising it gives the tick an active window that it
    // must not disturb.
    WinSetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
  });
  // This brings the clock to 60000 in all, which is the second tick.
  hl::scheduleInModal(IDD_SESSIONOPTIONS, [] { hl::advanceClock(30000); });
  hl::scheduleInModal(IDD_SESSIONOPTIONS, [&] {
    topInDialog = hl::zOrder();
    activeInDialog = hl::activeWindow();
    hl::clickDialogItem(DID_CANCEL);
  });
  EXPECT_EQ(runProgram(), 0);
  // Calling front() on an empty vector is undefined, so an empty list has to end the test first.
  ASSERT_FALSE(topAfter29999.empty());
  EXPECT_EQ(topAfter29999.front(), other);
  ASSERT_FALSE(topAfter30000.empty());
  EXPECT_EQ(topAfter30000.front(), appState.frameWindow);
  EXPECT_EQ(activeAfter30000, other);
  // The frame is above the other window, and the other window stays active.
  auto position = [&](HWND hwnd) { return std::find(topInDialog.begin(), topInDialog.end(), hwnd); };
  // The list runs from the top window down, so a smaller position means higher up. A frame or
  // dialog missing from it yields end(), which is less than no position, and so fails.
  EXPECT_LT(position(appState.frameWindow), position(other));
  EXPECT_LT(position(dialog), position(other));
  EXPECT_EQ(activeInDialog, other);
}

// Both files exist, so start-up adds no boxes and the tests can expect an empty list of them.
class UiHelpTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    writeQuickPickFile(QuickPickTable{});
    writeSettingsFile(0, 30, 0);
  }

  // Keeps the ids in the order the panels were shown, so comparing the whole vector also catches
  // repeated or swapped panels.
  static std::vector<USHORT> shownPanels() {
    std::vector<USHORT> ids;
    for (const platform::ShownHelpPanel& panel : platform::shownHelpPanels()) ids.push_back(panel.id);
    return ids;
  }
};

TEST_F(UiHelpTest, GeneralHelpShowsTheExtendedPanel) {
  hl::scheduleOutsideModals([] { hl::chooseMenuItem(IDM_GENERALHELP); });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(shownPanels(), std::vector<USHORT>{PANEL_EXTENDED});
  EXPECT_EQ(boxes(), std::vector<Box>{});
}

TEST_F(UiHelpTest, F1OnEachMenuItemShowsItsPanel) {
  // F1 on the general help item shows a panel about that item, while choosing the item shows
  // PANEL_EXTENDED. The five QuickPick items share one panel, and so do the five items from 351 to
  // 355.
  const std::pair<USHORT, USHORT> rows[] = {
      {IDM_GENERALHELP, PANEL_GENERALHELP},
      {IDM_OPEN, PANEL_OPEN},
      {IDM_SAVEAS, PANEL_SAVEAS},
      {IDM_EXIT, PANEL_EXIT},
      {IDM_GENERALOPTIONS, PANEL_GENERALOPTIONS},
      {IDM_SESSIONOPTIONS, PANEL_SESSIONOPTIONS},
      {301, PANEL_QUICKPICK},
      {302, PANEL_QUICKPICK},
      {303, PANEL_QUICKPICK},
      {304, PANEL_QUICKPICK},
      {305, PANEL_QUICKPICK},
      {351, PANEL_EDITENTRY},
      {352, PANEL_EDITENTRY},
      {353, PANEL_EDITENTRY},
      {354, PANEL_EDITENTRY},
      {355, PANEL_EDITENTRY},
      {IDM_ABOUT, PANEL_ABOUT},
  };
  std::vector<USHORT> expected;
  for (const auto& row : rows) {
    expected.push_back(row.second);
    // The id is captured by value, because the step runs inside runProgram, when the loop and its
    // row are gone.
    hl::scheduleOutsideModals([item = row.first] {
      hl::highlightMenuItem(item);
      hl::pressKey(VK_F1);
      hl::pressKey(VK_ESC);
    });
  }
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(shownPanels(), expected);
  // Asking for help starts nothing and opens no dialog.
  EXPECT_TRUE(starter.starts().empty());
  EXPECT_EQ(boxes(), std::vector<Box>{});
}

// F1 inside the box gives the same panel as choosing general help, not the PANEL_ABOUT that F1 on
// the menu item gives.
TEST_F(UiHelpTest, F1InTheAboutBoxShowsTheProgramsHelp) {
  hl::scheduleOutsideModals([] { hl::chooseMenuItem(IDM_ABOUT); });
  hl::scheduleInModal(IDD_ABOUT, [] { hl::pressKey(VK_F1); });
  hl::scheduleInModal(IDD_ABOUT, [] { hl::pressKey(VK_ESC); });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(shownPanels(), std::vector<USHORT>{PANEL_EXTENDED});
}

}  // namespace
}  // namespace ui_test
