// The dialogs as the user fills them in: Edit Program Properties, the two
// option dialogs and the About box.
#include "tests/ui_test_support.h"

namespace ui_test {
namespace {

class UiDialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    writeSettingsFile(0, 30, 0);
  }

  // What the open dialog shows.
  struct EditDialogView {
    std::string caption, pathName, arguments;
    bool checked[4];
  };
  static EditDialogView editDialogView() {
    EditDialogView view{hl::itemText(IDC_EDIT_CAPTION),
                        hl::itemText(IDC_EDIT_PATHNAME),
                        hl::itemText(IDC_EDIT_ARGUMENTS),
                        {}};
    for (int i = 0; i < 4; ++i) view.checked[i] = hl::isChecked(static_cast<USHORT>(IDC_EDIT_PMAPP + i));
    return view;
  }

  // Runs the program: Edit Entry #k, then what act does in the dialog.
  // A second step, then, sees what the keys of the first did.
  void editEntry(int k, std::function<void()> act, std::function<void()> then = nullptr) {
    hl::scheduleOutsideModals([k] { hl::chooseMenuItem(static_cast<USHORT>(IDM_EDIT + k)); });
    hl::scheduleInModal(IDD_EDITENTRY, [this, act] {
      view = editDialogView();
      editIndexWhileOpen = appState.editIndex;
      act();
    });
    if (then) hl::scheduleInModal(IDD_EDITENTRY, then);
    hl::scheduleOutsideModals([this] {
      itemsAfter = quickPickItemTexts();
      editIndexAfter = appState.editIndex;
    });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(hl::scriptLength(), 0u);
  }

  EditDialogView view{};
  LONG editIndexWhileOpen = -1, editIndexAfter = -1;
  std::vector<std::string> itemsAfter;
};

TEST_F(UiDialogTest, EditEntryOpensFilledFromItsEntry) {
  QuickPickTable table{};
  table.entries[1] = makeEntry("Editor", "/usr/bin/editor", "notes.txt", 1);
  writeQuickPickFile(table);
  editEntry(2, [] { hl::clickDialogItem(DID_CANCEL); });
  EXPECT_EQ(view.caption, "Editor");
  EXPECT_EQ(view.pathName, "/usr/bin/editor");
  EXPECT_EQ(view.arguments, "notes.txt");
  EXPECT_FALSE(view.checked[0]);
  EXPECT_TRUE(view.checked[1]);
  EXPECT_FALSE(view.checked[2]);
  EXPECT_FALSE(view.checked[3]);
  EXPECT_EQ(editIndexWhileOpen, 2);
  EXPECT_EQ(editIndexAfter, 0);
}

TEST_F(UiDialogTest, FieldsWithoutANulShowWhatOkWouldStore) {
  QuickPickTable table{};
  QuickPickEntry& entry = table.entries[0];
  std::memset(entry.caption, 'c', sizeof entry.caption);
  std::memset(entry.pathName, 'p', sizeof entry.pathName);
  std::memset(entry.arguments, 'a', sizeof entry.arguments);
  entry.appType = 3;
  writeQuickPickFile(table);
  editEntry(1, [] { hl::clickDialogItem(DID_OK); });
  EXPECT_EQ(view.caption, std::string(28, 'c'));
  EXPECT_EQ(view.pathName, std::string(259, 'p'));
  EXPECT_EQ(view.arguments, std::string(28, 'a'));
  EXPECT_TRUE(view.checked[3]);
  // OK stored what was shown; the last byte of caption and arguments is
  // never written by the dialog.
  const QuickPickEntry& stored = quickPickTable.entries[0];
  EXPECT_EQ(std::string(stored.caption, 30), std::string(28, 'c') + '\0' + 'c');
  EXPECT_EQ(std::string(stored.pathName, 260), std::string(259, 'p') + '\0');
  EXPECT_EQ(std::string(stored.arguments, 30), std::string(28, 'a') + '\0' + 'a');
  EXPECT_EQ(stored.appType, 3);
}

TEST_F(UiDialogTest, OkStoresTheTypedTextsWithinTheirLimitsAndKeepsTheBytesBehindTheNul) {
  QuickPickTable table{};
  table.entries[3] = makeEntry("", "/usr/bin/old-program", "--old --options", 0);
  std::memset(table.entries[3].caption, 'o', sizeof table.entries[3].caption);
  writeQuickPickFile(table);
  const Bytes before = tableImage(table);
  std::string shownCaption;
  editEntry(
      4,
      [] {
        retype(IDC_EDIT_CAPTION, std::string(30, 'X'));  // two more than the field takes
        retype(IDC_EDIT_PATHNAME, "/bin/sh");
        retype(IDC_EDIT_ARGUMENTS, "-c");
        hl::clickDialogItem(IDC_EDIT_WINDOWEDVDM);
      },
      [&] {
        shownCaption = hl::itemText(IDC_EDIT_CAPTION);
        hl::clickDialogItem(DID_OK);
      });
  EXPECT_EQ(shownCaption, std::string(28, 'X'));
  const QuickPickEntry& stored = quickPickTable.entries[3];
  // Each text, its NUL, then what the old text left behind it; the last
  // byte of the caption's field is never written.
  EXPECT_EQ(std::string(stored.caption, 30), std::string(28, 'X') + '\0' + 'o');
  EXPECT_EQ(std::string(stored.pathName, 22), std::string("/bin/sh\0/old-program\0\0", 22));
  EXPECT_EQ(std::string(stored.arguments, 17), std::string("-c\0ld --options\0\0", 17));
  EXPECT_EQ(stored.appType, 2);
  EXPECT_EQ(itemsAfter[3], "#4 - " + std::string(28, 'X'));
  // The other entries are untouched.
  const Bytes after = tableImage();
  EXPECT_EQ(after.substr(0, 3 * 324), before.substr(0, 3 * 324));
  EXPECT_EQ(after.substr(4 * 324), before.substr(4 * 324));
}

TEST_F(UiDialogTest, TheLimitsAreBytesAndWhatDoesNotFitIsRefusedWithABeep) {
  // 28 bytes hold 14 "é", two bytes each: the 15th is refused with a beep.
  writeQuickPickFile(QuickPickTable{});
  std::string e14, e15;
  for (int i = 0; i < 14; ++i) e14 += "é";
  e15 = e14 + "é";
  std::string shownCaption, shownArguments;
  size_t beeps = 0;
  editEntry(
      1,
      [&] {
        retype(IDC_EDIT_CAPTION, e15);
        retype(IDC_EDIT_ARGUMENTS, e15);
        retype(IDC_EDIT_PATHNAME, "/bin/" + std::string(254, 'p') + "x");  // 260 bytes
      },
      [&] {
        shownCaption = hl::itemText(IDC_EDIT_CAPTION);
        shownArguments = hl::itemText(IDC_EDIT_ARGUMENTS);
        beeps = hl::beeps().size();
        hl::clickDialogItem(DID_OK);
      });
  EXPECT_EQ(shownCaption, e14);
  EXPECT_EQ(shownArguments, e14);
  EXPECT_EQ(beeps, 3u) << "one for each field's refused character";
  EXPECT_EQ(std::string(quickPickTable.entries[0].caption), e14);
  EXPECT_EQ(std::string(quickPickTable.entries[0].arguments), e14);
  EXPECT_EQ(std::string(quickPickTable.entries[0].pathName), "/bin/" + std::string(254, 'p'));
}

// Texts from a file of the original platform, in its code page 850: OK
// without an edit stores every byte as it was; an edited field becomes
// UTF-8 as a whole, and the fields not edited keep their bytes.
TEST_F(UiDialogTest, CodePageTextsKeepTheirBytesUntilTheirFieldIsEdited) {
  QuickPickTable table{};
  table.entries[0] = makeEntry("Caf\x82", "/usr/bin/editor", "\x8Erger.txt", 1);
  writeQuickPickFile(table);
  const Bytes before = tableImage(table);
  editEntry(1, [] { hl::clickDialogItem(DID_OK); });
  EXPECT_EQ(view.caption, "Caf\x82");
  EXPECT_EQ(itemsAfter[0], "#1 - Caf\x82");
  EXPECT_EQ(tableImage(), before);

  resetForAnotherRun();
  editEntry(1, [] {
    hl::click(hl::dialogItem(IDC_EDIT_CAPTION));
    hl::pressKey(VK_END);
    hl::typeText("s");
    hl::clickDialogItem(DID_OK);
  });
  const QuickPickEntry& stored = quickPickTable.entries[0];
  EXPECT_EQ(std::string(stored.caption), "Caf\xC3\xA9s");
  EXPECT_EQ(std::string(stored.arguments), "\x8Erger.txt");
}

TEST_F(UiDialogTest, APathOfTwoHundredFiftyNineBytesComesBackWholeAndLongerIsCut) {
  for (size_t length : {259u, 262u}) {
    SCOPED_TRACE(length);
    resetForAnotherRun();
    std::memset(&quickPickTable, 0, sizeof quickPickTable);
    writeQuickPickFile(QuickPickTable{});
    editEntry(5, [length] {
      retype(IDC_EDIT_PATHNAME, std::string(length, 'q'));
      hl::clickDialogItem(DID_OK);
    });
    EXPECT_EQ(fieldText(quickPickTable.entries[4].pathName, 260), std::string(259, 'q'));
  }
}

TEST_F(UiDialogTest, AnEntryOfAnUnknownTypeKeepsItUnlessAButtonIsChosen) {
  struct Row {
    const char* name;
    std::optional<USHORT> button;
    LONG stored;
  };
  const Row rows[] = {{"no button touched", std::nullopt, 7},
                      {"Windowed VDM chosen", IDC_EDIT_WINDOWEDVDM, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    resetForAnotherRun();
    QuickPickTable table{};
    table.entries[0] = makeEntry("Odd", "/bin/odd", "", 7);
    writeQuickPickFile(table);
    editEntry(1, [&row] {
      if (row.button) hl::clickDialogItem(*row.button);
      hl::clickDialogItem(DID_OK);
    });
    EXPECT_FALSE(view.checked[0] || view.checked[1] || view.checked[2] || view.checked[3]);
    EXPECT_EQ(quickPickTable.entries[0].appType, row.stored);
  }
}

TEST_F(UiDialogTest, CancelKeepsTheEntryAndTheItemIsStillRewritten) {
  QuickPickTable table{};
  table.entries[1] = makeEntry("Files", "xdg-open", "~", 0);
  writeQuickPickFile(table);
  Bytes before;
  hl::scheduleOutsideModals([&] {
    before = tableImage();
    // Something else in the item's place, to see it rewritten.
    WinSendMsg(WinWindowFromID(appState.frameWindow, FID_MENU), MM_SETITEMTEXT, MPFROMSHORT(302),
               MPFROMP("stale"));
  });
  editEntry(2, [] {
    retype(IDC_EDIT_CAPTION, "Changed");
    hl::clickDialogItem(IDC_EDIT_DEFAULTSESSION);
    hl::clickDialogItem(DID_CANCEL);
  });
  EXPECT_EQ(tableImage(), before);
  EXPECT_EQ(itemsAfter[1], "#2 - Files");
}

TEST_F(UiDialogTest, TheSessionDialogShowsAndStoresTheSessionOption) {
  struct Row {
    LONG loaded;
    USHORT shown;
    std::optional<USHORT> chosen;
    USHORT button;
    LONG stored;
  };
  const Row rows[] = {
      {0, IDC_SESSION_DOSWINDOW, std::nullopt, DID_OK, 0},
      {1, IDC_SESSION_SYSTEMWINDOW, std::nullopt, DID_OK, 1},
      {5, IDC_SESSION_SYSTEMWINDOW, std::nullopt, DID_OK, 1},
      {5, IDC_SESSION_SYSTEMWINDOW, std::nullopt, DID_CANCEL, 5},
      {0, IDC_SESSION_DOSWINDOW, IDC_SESSION_SYSTEMWINDOW, DID_OK, 1},
      {1, IDC_SESSION_SYSTEMWINDOW, IDC_SESSION_DOSWINDOW, DID_CANCEL, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "loaded " << row.loaded << ", button " << row.button);
    resetForAnotherRun();
    writeSettingsFile(row.loaded, 30, 0);
    writeQuickPickFile(QuickPickTable{});
    bool dosShown = false, systemShown = false;
    hl::scheduleOutsideModals([] { hl::chooseMenuItem(IDM_SESSIONOPTIONS); });
    hl::scheduleInModal(IDD_SESSIONOPTIONS, [&] {
      dosShown = hl::isChecked(IDC_SESSION_DOSWINDOW);
      systemShown = hl::isChecked(IDC_SESSION_SYSTEMWINDOW);
      if (row.chosen) hl::clickDialogItem(*row.chosen);
      hl::clickDialogItem(row.button);
    });
    LONG afterDialog = -1;
    hl::scheduleOutsideModals([&] { afterDialog = settings.sessionOption; });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(dosShown, row.shown == IDC_SESSION_DOSWINDOW);
    EXPECT_EQ(systemShown, row.shown == IDC_SESSION_SYSTEMWINDOW);
    EXPECT_EQ(afterDialog, row.stored);
  }
}

TEST_F(UiDialogTest, TheOptionsDialogShowsTheFloatSettings) {
  struct Row {
    LONG floatEnabled;
    LONG floatInterval;
    bool shownChecked;
    LONG shownValue;
  };
  const Row rows[] = {{1, 30, true, 30}, {0, 45, false, 45}, {65536, 30, false, 30}, {65537, 0, true, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.floatEnabled << ", " << row.floatInterval);
    resetForAnotherRun();
    writeSettingsFile(0, row.floatInterval, row.floatEnabled);
    writeQuickPickFile(QuickPickTable{});
    bool checked = !row.shownChecked;
    LONG value = -1, high = -1, low = -1;
    hl::scheduleOutsideModals([] { hl::chooseMenuItem(IDM_GENERALOPTIONS); });
    hl::scheduleInModal(IDD_GENERALOPTIONS, [&] {
      checked = hl::isChecked(IDC_FLOAT_ENABLED);
      value = hl::spinValue(IDC_FLOAT_INTERVAL);
      WinSendMsg(hl::dialogItem(IDC_FLOAT_INTERVAL), SPBM_QUERYLIMITS, MPFROMP(&high), MPFROMP(&low));
      hl::clickDialogItem(DID_CANCEL);
    });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(checked, row.shownChecked);
    EXPECT_EQ(value, row.shownValue);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 60);
    EXPECT_TRUE(hl::beeps().empty());
  }
}

TEST_F(UiDialogTest, OptionsOkStoresTheFloatSettingsAndAppliesThemAtOnce) {
  // Enabled, and the interval typed down to 0: both stored, and the timer
  // started with the shortest period the platform has.
  writeQuickPickFile(QuickPickTable{});
  std::optional<ULONG> periodAfterOk;
  bool timerRunningAfterOk = false;
  hl::scheduleOutsideModals([] { hl::chooseMenuItem(IDM_GENERALOPTIONS); });
  hl::scheduleInModal(IDD_GENERALOPTIONS, [&] {
    hl::clickDialogItem(IDC_FLOAT_ENABLED);
    retype(IDC_FLOAT_INTERVAL, "0");
    hl::clickDialogItem(DID_OK);
  });
  hl::scheduleOutsideModals([&] {
    periodAfterOk = floatTimerPeriod();
    timerRunningAfterOk = appState.timerRunning == 1;
  });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(settings.floatEnabled, 1);
  EXPECT_EQ(settings.floatInterval, 0);
  EXPECT_TRUE(periodAfterOk.has_value());
  EXPECT_TRUE(timerRunningAfterOk);
}

TEST_F(UiDialogTest, AnIntervalOutsideTheSpinButtonsRangeIsRefusedWithTheNearestShown) {
  // A beep, the dialog stays with the nearest valid value in the field and
  // nothing stored; OK again takes what is shown.
  const struct {
    std::string typed, shown;
    LONG stored;
  } rows[] = {{"99", "60", 60}, {"61", "60", 60}, {"99999999999", "60", 60}, {"", "30", 30}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    resetForAnotherRun();
    writeSettingsFile(0, 30, 1);
    writeQuickPickFile(QuickPickTable{});
    std::string shownAfterOk;
    LONG storedWhileOpen = -1;
    size_t beepsAfterOk = 0;
    std::optional<ULONG> periodAfter;
    hl::scheduleOutsideModals([] { hl::chooseMenuItem(IDM_GENERALOPTIONS); });
    hl::scheduleInModal(IDD_GENERALOPTIONS, [&] {
      retype(IDC_FLOAT_INTERVAL, row.typed);
      hl::clickDialogItem(DID_OK);
    });
    hl::scheduleInModal(IDD_GENERALOPTIONS, [&] {
      shownAfterOk = hl::itemText(IDC_FLOAT_INTERVAL);
      storedWhileOpen = settings.floatInterval;
      beepsAfterOk = hl::beeps().size();
      hl::clickDialogItem(DID_OK);
    });
    hl::scheduleOutsideModals([&] { periodAfter = floatTimerPeriod(); });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(hl::scriptLength(), 0u) << "the dialog closed at the first OK";
    EXPECT_EQ(shownAfterOk, row.shown);
    EXPECT_EQ(storedWhileOpen, 30);
    EXPECT_EQ(beepsAfterOk, 1u);
    EXPECT_EQ(settings.floatInterval, row.stored);
    EXPECT_EQ(periodAfter, std::optional<ULONG>(ULONG(row.stored) * 1000));
    EXPECT_EQ(hl::beeps().size(), 1u) << "the second OK takes the value shown";
  }
}

TEST_F(UiDialogTest, OptionsCancelChangesNeitherSettingNorTheTimer) {
  struct Row {
    LONG floatEnabled;
    std::optional<ULONG> period;
  };
  const Row rows[] = {{1, 30000u}, {0, std::nullopt}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.floatEnabled);
    resetForAnotherRun();
    writeSettingsFile(0, 30, row.floatEnabled);
    writeQuickPickFile(QuickPickTable{});
    std::optional<ULONG> before, after;
    hl::scheduleOutsideModals([&] {
      before = floatTimerPeriod();
      hl::chooseMenuItem(IDM_GENERALOPTIONS);
    });
    hl::scheduleInModal(IDD_GENERALOPTIONS, [] {
      hl::clickDialogItem(IDC_FLOAT_ENABLED);
      retype(IDC_FLOAT_INTERVAL, "5");
      hl::clickDialogItem(DID_CANCEL);
    });
    hl::scheduleOutsideModals([&] { after = floatTimerPeriod(); });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(before, row.period);
    EXPECT_EQ(after, row.period);
    EXPECT_EQ(settings.floatEnabled, row.floatEnabled);
    EXPECT_EQ(settings.floatInterval, 30);
  }
}

TEST_F(UiDialogTest, OtherCommandsLeaveEachDialogOpenAndChangeNothing) {
  struct Row {
    USHORT menuItem;
    ULONG dialog;
  };
  const Row rows[] = {{IDM_EDIT + 3, IDD_EDITENTRY},
                      {IDM_GENERALOPTIONS, IDD_GENERALOPTIONS},
                      {IDM_SESSIONOPTIONS, IDD_SESSIONOPTIONS}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dialog);
    resetForAnotherRun();
    writeSettingsFile(1, 30, 1);
    QuickPickTable table{};
    table.entries[2] = makeEntry("Three", "/bin/three", "3", 2);
    writeQuickPickFile(table);
    bool stillOpen = false;
    Bytes tableBefore;
    hl::scheduleOutsideModals([&] {
      tableBefore = tableImage();
      hl::chooseMenuItem(row.menuItem);
    });
    hl::scheduleInModal(row.dialog, [&] {
      const HWND dialog = hl::openModal()->window;
      for (USHORT command : {0, 3, 100, 999})
        EXPECT_EQ(WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_OTHER, 0)),
                  nullptr);
    });
    hl::scheduleInModal(row.dialog, [&] {
      stillOpen = true;
      hl::pressKey(VK_ESC);
    });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(tableImage(), tableBefore);
    EXPECT_EQ(settings.sessionOption, 1);
    EXPECT_EQ(settings.floatInterval, 30);
    EXPECT_EQ(settings.floatEnabled, 1);
  }
}

TEST_F(UiDialogTest, AboutOpensOwnedByTheClientClosesOnEachKeyAndChangesNothing) {
  const std::function<void()> closes[] = {[] { hl::clickDialogItem(DID_OK); },
                                          [] { hl::pressKey(VK_NEWLINE); }, [] { hl::pressKey(VK_ESC); }};
  for (size_t i = 0; i < std::size(closes); ++i) {
    SCOPED_TRACE(i);
    resetForAnotherRun();
    QuickPickTable table{};
    table.entries[0] = makeEntry("One", "/bin/one", "", 0);
    writeQuickPickFile(table);
    writeSettingsFile(1, 20, 0);
    HWND owner = 0;
    std::string title, label, address;
    bool closed = false;
    Bytes tableBefore;
    hl::scheduleOutsideModals([&] {
      tableBefore = tableImage();
      hl::chooseMenuItem(IDM_ABOUT);
    });
    hl::scheduleInModal(IDD_ABOUT, [&] {
      owner = WinQueryWindow(hl::openModal()->window, QW_OWNER);
      title = hl::openModal()->title;
      label = hl::itemText(IDC_ABOUT_CONTACTLABEL);
      address = hl::itemText(IDC_ABOUT_CONTACTADDRESS);
      closes[i]();
    });
    hl::scheduleOutsideModals([&] { closed = true; });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(owner, appState.clientWindow);
    EXPECT_EQ(title, "About Tarvo");
    EXPECT_EQ(label, "Help:");
    EXPECT_EQ(address, "press F1");
    EXPECT_TRUE(closed);
    EXPECT_EQ(tableImage(), tableBefore);
    EXPECT_EQ(settings.sessionOption, 1);
    EXPECT_EQ(settings.floatInterval, 20);
    EXPECT_TRUE(starter.starts().empty());
  }
}

}  // namespace
}  // namespace ui_test
