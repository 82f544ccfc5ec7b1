// Start-up and teardown of the whole program: the files beside it, the help
// library, the placement by screen size, the exit codes.
#include <filesystem>

#include "platform/window/window_input.h"
#include "tests/ui_test_support.h"
#include "ui/placement.h"

namespace ui_test {
namespace {

using testing_files::bytesOf;
using testing_files::readBytes;
using testing_files::TempDir;

// Writes neither the QuickPick file nor the settings file, so each test decides which of them the
// program finds.
class UiStartUpTest : public UiTest {};

TEST_F(UiStartUpTest, StartsWithAndWithoutEachFileBesideIt) {
  struct Row {
    bool quickPickFile;
    bool settingsFile;
    std::vector<Box> boxes;
  };
  // With both files missing, the QuickPick box comes before the settings box. The vectors are
  // compared in order, so swapped loading would fail the last row.
  const Row rows[] = {
      {true, true, {}},
      {false, true, {NO_QUICKPICK_BOX}},
      {true, false, {NO_SETTINGS_BOX}},
      {false, false, {NO_QUICKPICK_BOX, NO_SETTINGS_BOX}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "DEFAULT.QP " << row.quickPickFile << ", TARVO.CFG "
                                    << row.settingsFile);
    // Each row needs a fresh directory, because every run writes TARVO.CFG when it ends. In a
    // shared one, the rows without a settings file would find the one left by the row before.
    TempDir programDir;
    placeProgramIn(programDir.path());
    // A missing help library puts up a box of its own, which would spoil the expected lists.
    placeHelpLibrary();
    resetForAnotherRun();
    QuickPickTable table{};
    for (int k = 1; k <= 5; ++k)
      table.entries[k - 1] = makeEntry(("Program " + std::to_string(k)).c_str(), "/bin/true", "", 0);
    if (row.quickPickFile) writeQuickPickFile(table);
    // The option 1 and the interval 20 differ from the defaults 0 and 30, so the file written at
    // the end tells loaded settings from defaulted ones. It holds three four-byte numbers with the
    // low byte first: 20 is stored as 20, 0, 0, 0.
    if (row.settingsFile) writeSettingsFile(1, 20, 0);

    std::vector<std::string> items;
    hl::scheduleOutsideModals([&] { items = quickPickItemTexts(); });

    EXPECT_EQ(runProgram(), 0);
    EXPECT_FALSE(recordedExitStatus().has_value());
    EXPECT_EQ(boxes(), row.boxes);
    if (row.quickPickFile)
      EXPECT_EQ(items, (std::vector<std::string>{"#1 - Program 1", "#2 - Program 2", "#3 - Program 3",
                                                 "#4 - Program 4", "#5 - Program 5"}));
    else
      EXPECT_EQ(items, (std::vector<std::string>{"#1 - ", "#2 - ", "#3 - ", "#4 - ", "#5 - "}));
    // The settings, loaded or defaulted, are written back at the end.
    EXPECT_EQ(readBytes(programFile("TARVO.CFG")), row.settingsFile
                                                       ? bytesOf({1, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0})
                                                       : bytesOf({0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0}));
  }
}

TEST_F(UiStartUpTest, ACaptionWithoutANulShowsAllItsThirtyCharacters) {
  QuickPickTable table{};
  // The caption is filled to its last byte, leaving no room for a terminating NUL. The menu text
  // must therefore stop by the field's size, not by looking for the end of a string.
  std::memset(table.entries[2].caption, 'C', sizeof table.entries[2].caption);
  std::memset(table.entries[2].pathName, 'P', 20);
  writeQuickPickFile(table);
  writeSettingsFile(0, 30, 0);
  std::string item;
  hl::scheduleOutsideModals([&] { item = hl::menuItemText(303, appState.frameWindow); });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(item, "#3 - " + std::string(30, 'C'));
  // Five characters of "#3 - " and thirty of the caption.
  EXPECT_EQ(item.size(), 35u);
}

// What the windows show is copied out during the run, while they still exist. The handles in
// appState keep their values afterwards, so the checks can compare against them.
TEST_F(UiStartUpTest, TheMainWindowIsTarvoPlacedByTheScreenWithItsEmptyEntryField) {
  writeQuickPickFile(QuickPickTable{});
  writeSettingsFile(0, 30, 0);
  std::string title, entryText;
  HWND focus = 0, active = 0, top = 0;
  USHORT entryId = 0;
  hl::scheduleOutsideModals([&] {
    title = hl::windowText(appState.frameWindow);
    entryText = hl::windowText(appState.entryField);
    entryId = WinQueryWindowUShort(appState.entryField, QWS_ID);
    focus = hl::focusWindow();
    active = hl::activeWindow();
    top = hl::zOrder().front();
  });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(title, "Tarvo");
  EXPECT_EQ(entryText, "");
  EXPECT_EQ(entryId, 1000);
  EXPECT_EQ(active, appState.frameWindow);
  EXPECT_EQ(top, appState.frameWindow);
  // Start-up leaves the keyboard focus alone: the user clicks into the field.
  EXPECT_NE(focus, appState.entryField);
  EXPECT_EQ(boxes(), std::vector<Box>{});
}

// Where the frame and the entry field are, as the platform reports them.
struct Seen {
  // Positions are relative to the parent window, with the origin at the bottom left, so y counts
  // upwards from the lower edge.
  SWP frame;
  SWP entry;
  // A window's own rectangle starts at 0, 0, so xRight and yTop are the width and height of the
  // client area.
  RECTL client;
};

// Has to be called from a scheduled step, since the windows exist only while the program runs.
Seen placementSeen() {
  Seen seen{};
  WinQueryWindowPos(appState.frameWindow, &seen.frame);
  WinQueryWindowPos(appState.entryField, &seen.entry);
  WinQueryWindowRect(appState.clientWindow, &seen.client);
  return seen;
}

TEST_F(UiStartUpTest, TheThreeKnownScreensGetTheirRowsOfThePlacementTable) {
  struct Row {
    LONG width, height;
    Placement frame, entry;
  };
  // In each row the frame starts a quarter of the way across and a third of the way up: 1024 / 4
  // and 768 / 3 are both 256. The sizes follow no such rule and are given as they are.
  const Row rows[] = {
      {640, 480, {160, 160, 320, 68}, {7, 6, 305, 15}},
      {800, 600, {200, 200, 400, 70}, {7, 6, 385, 15}},
      {1024, 768, {256, 256, 467, 81}, {7, 6, 450, 20}},
  };
  writeQuickPickFile(QuickPickTable{});
  writeSettingsFile(0, 30, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
    resetForAnotherRun();
    // The frame is placed during start-up, so the screen size must be set before the run.
    hl::setScreenSize(row.width, row.height);
    Seen seen{};
    hl::scheduleOutsideModals([&] { seen = placementSeen(); });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ((Placement{seen.frame.x, seen.frame.y, seen.frame.cx, seen.frame.cy}), row.frame);
    EXPECT_EQ((Placement{seen.entry.x, seen.entry.y, seen.entry.cx, seen.entry.cy}), row.entry);
  }
}

TEST_F(UiStartUpTest, OtherScreensGetAFrameThatHoldsTheMenuAndAWholeCommand) {
  // The first size takes its width from one known screen and its height from another, so matching
  // only one of the two would wrongly pick a table row. The last is too small for the usual
  // layout.
  const LONG sizes[][2] = {{800, 480}, {1280, 1024}, {1920, 1080}, {3840, 2160}, {320, 200}};
  writeQuickPickFile(QuickPickTable{});
  writeSettingsFile(0, 30, 0);
  for (const auto& size : sizes) {
    const LONG width = size[0], height = size[1];
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    resetForAnotherRun();
    hl::setScreenSize(width, height);
    Seen seen{};
    std::string typed;
    // Fifty characters are the most the field takes, so this is the longest command it has to
    // show.
    const std::string command(50, 'w');
    hl::scheduleOutsideModals([&] {
      seen = placementSeen();
      hl::click(appState.entryField);
      hl::typeText(command);
    });
    hl::scheduleOutsideModals([&] { typed = hl::windowText(appState.entryField); });
    EXPECT_EQ(runProgram(), 0);

    // The limits are worked out from the system font's character size instead of fixed pixels,
    // because the placement on these screens has to fit the text.
    const LONG charWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSYSFONTCHAR);
    const LONG charHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSYSFONTCHAR);
    EXPECT_EQ(typed, command);
    // Fifty characters fit the field, and the field fits the client.
    EXPECT_GE(seen.entry.cx, 50 * charWidth);
    EXPECT_GE(seen.entry.cy, charHeight);
    EXPECT_GE(seen.entry.x, 0);
    EXPECT_GE(seen.entry.y, 0);
    // A screen 320 wide cannot show the whole field, so there only the field's own size and the
    // frame's place on the screen are checked. On the others the client must also hold the four
    // menu titles: 24 letters and two characters of room for each title make 32 character widths.
    if (width >= 640) {
      EXPECT_LE(seen.entry.x + seen.entry.cx, seen.client.xRight);
      EXPECT_LE(seen.entry.y + seen.entry.cy, seen.client.yTop);
      // "File", "Options", "QuickPick" and "Help", a character of room each side.
      EXPECT_GE(seen.client.xRight, (4 + 7 + 9 + 4 + 8) * charWidth);
      // A quarter across and a third up, as the table's rows.
      EXPECT_EQ(seen.frame.x, width / 4);
      // The division drops the remainder, so a height of 1024 gives 341.
      EXPECT_EQ(seen.frame.y, height / 3);
    }
    // Always wholly on the screen.
    EXPECT_GE(seen.frame.x, 0);
    EXPECT_GE(seen.frame.y, 0);
    EXPECT_LE(seen.frame.x + seen.frame.cx, width);
    EXPECT_LE(seen.frame.y + seen.frame.cy, height);
  }
}

// Calls the placement directly, without running the program. The answer is 0 for a screen in the
// table and 1 for any other, even one that is a single line taller. The frame still gets a width
// in that case, so 1 does not mean that placing failed.
TEST_F(UiStartUpTest, PlaceByScreenSizeAnswersWhetherTheTableKnewTheScreen) {
  hl::setScreenSize(1024, 768);
  EXPECT_EQ(placeByScreenSize(), 0);
  hl::setScreenSize(1024, 769);
  EXPECT_EQ(placeByScreenSize(), 1);
  EXPECT_GT(appState.framePlacement.cx, 0);
}

TEST_F(UiStartUpTest, AMissingOrDamagedHelpLibraryIsSaidOnceAndTheProgramRunsWithoutHelp) {
  struct Row {
    const char* name;
    std::optional<std::string> library;
  };
  const Row rows[] = {{"missing", std::nullopt}, {"damaged", std::string("not a help library\n")}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir programDir;
    placeProgramIn(programDir.path());
    resetForAnotherRun();
    // The shown panels are recorded across runs, so they are cleared for the check at the end of
    // the row to speak of this run alone.
    platform::clearHelpRecords();
    if (row.library)
      testing_files::writeBytes(programFile("TARVO.HLP"), Bytes(row.library->begin(), row.library->end()));
    writeQuickPickFile(QuickPickTable{});
    writeSettingsFile(0, 30, 0);
    // Starts with the wrong answer, so the check fails if the box never appears.
    bool mainWindowExistedAtTheBox = true;
    hl::scheduleWhen([] { return hl::openModalCount() == 1; },
                     [&] { mainWindowExistedAtTheBox = appState.frameWindow != 0; });
    // With no help loaded, both ways of asking for it must show nothing and bring up no second
    // box.
    hl::scheduleOutsideModals([] {
      hl::chooseMenuItem(IDM_GENERALHELP);
      hl::highlightMenuItem(IDM_OPEN);
      hl::pressKey(VK_F1);
      hl::pressKey(VK_ESC);
    });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(boxes(), std::vector<Box>{HELP_FAILED_BOX});
    EXPECT_FALSE(mainWindowExistedAtTheBox);
    EXPECT_EQ(appState.helpInstance, 0u);
    EXPECT_TRUE(platform::shownHelpPanels().empty());
  }
}

TEST_F(UiStartUpTest, ExitEndsTheRunAndTheSettingsAreWrittenAfterTheHelpIsGone) {
  writeQuickPickFile(QuickPickTable{});
  // A directory in the settings file's place: loading and saving both fail,
  // and the save's box shows the moment of the save.
  std::filesystem::create_directory(programFile("TARVO.CFG"));
  HWND help = 0;
  // Both flags start with the wrong answer, so they pass only if the step at the save's box really
  // ran.
  bool helpAliveAtSave = true, frameAliveAtSave = false;
  hl::scheduleOutsideModals([&] {
    // The handle is kept before Exit, to ask later whether that very window still exists.
    help = appState.helpInstance;
    hl::chooseMenuItem(IDM_EXIT);
  });
  // This step stands behind the Exit in the script, so the box it meets is the one from the save,
  // not the one shown at start-up when loading failed.
  hl::scheduleWhen([] { return hl::openModalCount() == 1; },
                   [&] {
                     helpAliveAtSave = WinIsWindow(0, help);
                     frameAliveAtSave = WinIsWindow(0, appState.frameWindow);
                   });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_NE(help, 0u);
  EXPECT_FALSE(helpAliveAtSave);
  // The save falls between two steps of the teardown: the help window is already gone, but the
  // frame is still there.
  EXPECT_TRUE(frameAliveAtSave);
  EXPECT_EQ(boxes(), (std::vector<Box>{NO_SETTINGS_BOX, SETTINGS_NOT_SAVED_BOX}));
  EXPECT_EQ(hl::scriptLength(), 0u);
}

TEST_F(UiStartUpTest, ClosingTheWindowEndsTheRunWithExitCodeZero) {
  writeQuickPickFile(QuickPickTable{});
  writeSettingsFile(1, 45, 0);
  bool afterClose = false;
  hl::scheduleOutsideModals([] { hl::closeWindow(appState.frameWindow); });
  // Must never run, because closing the window ends the program. It stays in the script, which is
  // why one step is left over below.
  hl::scheduleOutsideModals([&] { afterClose = true; });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_FALSE(afterClose);
  EXPECT_EQ(hl::scriptLength(), 1u);
  EXPECT_EQ(readBytes(programFile("TARVO.CFG")), bytesOf({1, 0, 0, 0, 45, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(UiStartUpTest, AMainWindowThatCannotBeMadeIsReportedAndEndsWithStatusOne) {
  writeQuickPickFile(QuickPickTable{});
  writeSettingsFile(0, 30, 0);
  // The program's resources without its menu bar: the frame cannot be made.
  const platform::ResourceModule& own = platform::programResources();
  // Only the menu is left out. The dialogs and binaries are the program's own, so the missing menu
  // bar is the one reason for the failure.
  const platform::ResourceModule withoutMenu{nullptr,        0, own.dialogs, own.dialogCount, own.binaries,
                                             own.binaryCount};
  EXPECT_EQ(runProgram(withoutMenu), 1);
  // The status is both returned and recorded on failure, while a run that ends normally records
  // none.
  EXPECT_EQ(recordedExitStatus(), 1);
  EXPECT_EQ(boxes(), (std::vector<Box>{{"Main Window Create Error #0x100A", "Window Error!", 0, 0x4040}}));
  EXPECT_TRUE(starter.starts().empty());
}

TEST_F(UiStartUpTest, NoMessageQueueEndsWithStatusOneAndNoBox) {
  // The thread's one queue is taken already.
  ASSERT_NE(WinCreateMsgQueue(WinInitialize(0), 0), 0u);
  EXPECT_EQ(runProgram(), 1);
  EXPECT_EQ(recordedExitStatus(), 1);
  // Neither file was written for this test, and still no box reports them missing: the program
  // ends before it gets that far.
  EXPECT_EQ(boxes(), std::vector<Box>{});
  EXPECT_EQ(appState.frameWindow, 0u);
}

// Another start of the program asks this one to come forward (the desktop
// backend hears it on the display): the frame comes up active with the
// keyboard in the command field, so that what the user types next is a
// command; a dialog that is open keeps the keyboard instead.
TEST_F(UiStartUpTest, ASecondStartBringsTheWindowForwardWithTheKeyboardInTheCommandField) {
  writeQuickPickFile(QuickPickTable{});
  writeSettingsFile(0, 30, 0);
  HWND activeBefore = 0, focus = 0, active = 0, top = 0, dialog = 0, focusInDialog = 0, activeInDialog = 0;
  std::string typed;
  // Takes the activation away first, so that coming forward has something to change.
  hl::scheduleOutsideModals([] { platform::inputActivate(appState.frameWindow, false); });
  hl::schedule([&] {
    activeBefore = hl::activeWindow();
    platform::inputComeForward();
  });
  hl::schedule([&] {
    focus = hl::focusWindow();
    active = hl::activeWindow();
    top = hl::zOrder().front();
    // Typed without a click into the field, so the text arrives there only if coming forward has
    // moved the focus.
    hl::typeText("xterm");
  });
  hl::schedule([&] {
    typed = hl::windowText(appState.entryField);
    (void)hl::chooseMenuItem(IDM_GENERALOPTIONS);
  });
  hl::scheduleInModal(IDD_GENERALOPTIONS, [&] {
    dialog = hl::openModal()->window;
    // The dialog loses the activation as the frame did before. Coming forward must then give it
    // back to the dialog and not put the focus in the field behind it.
    platform::inputActivate(dialog, false);
    platform::inputComeForward();
  });
  hl::scheduleInModal(IDD_GENERALOPTIONS, [&] {
    activeInDialog = hl::activeWindow();
    focusInDialog = hl::focusWindow();
    // Closes the dialog, so that the run can come to its end.
    hl::pressKey(VK_ESC);
  });
  EXPECT_EQ(runProgram(), 0);
  // No window was active before the request, which shows that the request itself brought the frame
  // up.
  EXPECT_EQ(activeBefore, 0u);
  EXPECT_EQ(active, appState.frameWindow);
  EXPECT_EQ(top, appState.frameWindow);
  EXPECT_EQ(focus, appState.entryField);
  EXPECT_EQ(typed, "xterm");
  EXPECT_NE(dialog, 0u);
  EXPECT_EQ(activeInDialog, dialog);
  EXPECT_NE(focusInDialog, appState.entryField);
  EXPECT_EQ(boxes(), std::vector<Box>{});
}

}  // namespace
}  // namespace ui_test
