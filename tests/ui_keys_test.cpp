// The entry field and the QuickPick menu: what starts a program and what
// does not.
#include "tests/ui_test_support.h"

namespace ui_test {
namespace {

// The settings give a session option of 0, under which typed commands start as
// SSF_TYPE_WINDOWEDVDM. No QuickPick file is written here, and its absence brings up a box at
// start-up, so a test that compares boxes() has to write one first.
class UiLaunchTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    writeSettingsFile(0, 30, 0);
  }

  // Runs the program; the user clicks into the entry field, types the
  // command and then does what act does.
  void typeThen(const std::string& command, std::function<void()> act) {
    hl::scheduleOutsideModals([command, act] {
      hl::click(appState.entryField);
      hl::typeText(command);
      act();
    });
    // The text is read in a step of its own, after the one that typed, and still during the run,
    // while the field exists.
    hl::scheduleOutsideModals([this] { fieldAfter = hl::windowText(appState.entryField); });
    EXPECT_EQ(runProgram(), 0);
  }

  // The entry field's text as it stood one step after the keys. It is filled by typeThen and means
  // something only once that has returned.
  std::string fieldAfter;
};

TEST_F(UiLaunchTest, OnlyAPressOfTheMainEnterKeyStartsTheTypedCommand) {
  struct Row {
    const char* name;
    std::function<void()> keys;
    size_t starts;
  };
  // The last column counts the starts that the keys must cause. The modifiers make no difference,
  // but the key does: VK_NEWLINE is the main Enter key and VK_ENTER the one on the keypad.
  const Row rows[] = {
      {"Enter", [] { hl::pressKey(VK_NEWLINE); }, 1},
      {"Shift+Enter", [] { hl::pressKey(VK_NEWLINE, KC_SHIFT); }, 1},
      {"Ctrl+Enter", [] { hl::pressKey(VK_NEWLINE, KC_CTRL); }, 1},
      {"Alt+Enter", [] { hl::pressKey(VK_NEWLINE, KC_ALT); }, 1},
      {"held down: two auto-repeats",
       [] {
         // Three calls give three starts. The last one passes 2 as its third argument and still
         // adds a single start.
         hl::pressKey(VK_NEWLINE);
         hl::pressKey(VK_NEWLINE, KC_PREVDOWN);
         hl::pressKey(VK_NEWLINE, KC_PREVDOWN, 2);
       },
       3},
      {"keypad Enter", [] { hl::pressKey(VK_ENTER); }, 0},
      {"Enter released", [] { hl::pressKey(VK_NEWLINE, KC_KEYUP); }, 0},
      {"a character key", [] { hl::pressChar('x'); }, 0},
      {"Escape and F1", [] { hl::pressKey(VK_ESC), hl::pressKey(VK_F12); }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    resetForAnotherRun();
    // The starts are counted per row, so those of the row before must go first.
    starter.clear();
    typeThen("prog.exe -x y", row.keys);
    ASSERT_EQ(starter.starts().size(), row.starts);
    for (const platform::RecordedStart& start : starter.starts()) {
      EXPECT_EQ(start.PgmTitle, "Tarvo Launch");
      EXPECT_EQ(start.PgmName, "prog.exe");
      EXPECT_FALSE(start.inputsIsNull);
      // The command is split at its first space, and the arguments keep that space: "prog.exe -x
      // y" gives "prog.exe" and " -x y".
      EXPECT_EQ(start.PgmInputs, " -x y");
      EXPECT_EQ(start.SessionType, SSF_TYPE_WINDOWEDVDM);
    }
    // The field keeps its text whatever happened.
    EXPECT_EQ(fieldAfter.substr(0, 13), "prog.exe -x y");
  }
}

// The focus is moved from the entry field to the client window, so the keys reach the client
// directly. The middle step checks that nothing has started before the one Enter that should
// count.
TEST_F(UiLaunchTest, KeysReachingTheClientItselfStartNothingButEnter) {
  hl::scheduleOutsideModals([] {
    WinSetFocus(HWND_DESKTOP, appState.clientWindow);
    hl::pressChar('a');
    hl::pressKey(VK_ENTER);
    hl::pressKey(VK_NEWLINE, KC_KEYUP);
  });
  hl::scheduleOutsideModals([this] { EXPECT_TRUE(starter.starts().empty()); });
  hl::scheduleOutsideModals([] { hl::pressKey(VK_NEWLINE); });
  EXPECT_EQ(runProgram(), 0);
  ASSERT_EQ(starter.starts().size(), 1u);
  // Nothing was typed into the field, and Enter still makes a start, with an empty name and null
  // arguments.
  EXPECT_EQ(starter.starts()[0].PgmName, "");
  EXPECT_TRUE(starter.starts()[0].inputsIsNull);
}

// The field holds 50 bytes, and a space before an accented letter splits
// like any other.
TEST_F(UiLaunchTest, FiftyBytesReachTheSplitRuleWhole) {
  const std::string longName(50, 'n');
  // One letter, one space and 48 more letters make exactly 50 bytes, so the arguments reach to the
  // very end of the field.
  const std::string oneLetterAndArguments = "a " + std::string(48, 'b');
  // Each letter takes two bytes in UTF-8, so 25 of them fill the 50 bytes. The limit counts bytes,
  // not letters.
  std::string accents;
  for (int i = 0; i < 25; ++i) accents += "\xC3\xA9";
  struct Row {
    std::string typed;
    std::string name;
    std::optional<std::string> inputs;
  };
  const Row rows[] = {
      {longName, longName, std::nullopt},
      {oneLetterAndArguments, "a", " " + std::string(48, 'b')},
      // The field takes no 51st character.
      {longName + "X", longName, std::nullopt},
      // Twenty-five two-byte letters fill it; a 26th does not fit.
      {accents + "\xC3\xA9", accents, std::nullopt},
      {"a " + accents.substr(0, 48), "a", " " + accents.substr(0, 48)},
      {"probe \xC3\x84rger.txt", "probe", " \xC3\x84rger.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    resetForAnotherRun();
    starter.clear();
    typeThen(row.typed, [] { hl::pressKey(VK_NEWLINE); });
    ASSERT_EQ(starter.starts().size(), 1u);
    EXPECT_EQ(starter.starts()[0].PgmName, row.name);
    // Null and empty arguments are different results. A command without a space has null ones,
    // while a QuickPick entry with an empty parameter text passes an empty string.
    EXPECT_EQ(starter.starts()[0].inputsIsNull, !row.inputs.has_value());
    if (row.inputs) {
      EXPECT_EQ(starter.starts()[0].PgmInputs, *row.inputs);
    }
  }
}

TEST_F(UiLaunchTest, TheSessionOptionPicksTheTypeOfTypedCommands) {
  // Replaces the file from SetUp before the program reads it. The option 1 turns the type of typed
  // commands from SSF_TYPE_WINDOWEDVDM into SSF_TYPE_DEFAULT.
  writeSettingsFile(1, 30, 0);
  typeThen("editor notes.txt", [] { hl::pressKey(VK_NEWLINE); });
  ASSERT_EQ(starter.starts().size(), 1u);
  EXPECT_EQ(starter.starts()[0].SessionType, SSF_TYPE_DEFAULT);
  EXPECT_EQ(starter.starts()[0].PgmInputs, " notes.txt");
}

TEST_F(UiLaunchTest, AFailedStartShowsTheErrorBoxAndTheFieldKeepsItsText) {
  // ERROR_FILE_NOT_FOUND is 2, which is the number the box text must end in.
  starter.answerNext(ERROR_FILE_NOT_FOUND);
  writeQuickPickFile(QuickPickTable{});
  typeThen("nosuchprogram", [] { hl::pressKey(VK_NEWLINE); });
  EXPECT_EQ(boxes(), (std::vector<Box>{{"TarvoDosStartSession ERROR 2", "Fatal Error!", 0, 0x4040}}));
  EXPECT_EQ(fieldAfter, "nosuchprogram");
}

// The box holds the program until it is answered: a click into the main
// window, Enter and File > Exit under it start nothing, open no second box
// and end nothing.
TEST_F(UiLaunchTest, TheFatalErrorBoxHoldsTheMainWindowUntilItIsAnswered) {
  // Two failures are queued although one start is expected. If a second start got through under
  // the box, it would fail too and show up as a second box.
  starter.answerNext(ERROR_FILE_NOT_FOUND);
  starter.answerNext(ERROR_FILE_NOT_FOUND);
  writeQuickPickFile(QuickPickTable{});
  // openModal() gives null when nothing is open, so it is tested before its kind is read.
  auto boxOpen = [] { return hl::openModal() && hl::openModal()->kind == hl::ModalKind::MessageBox; };
  size_t modalsUnderTheBox = 0;
  bool runningAfterTheBox = false;
  hl::scheduleOutsideModals([] {
    hl::click(appState.entryField);
    hl::typeText("nosuchprogram");
    hl::pressKey(VK_NEWLINE);
  });
  hl::scheduleWhen(boxOpen, [] {
    hl::click(appState.entryField);
    hl::chooseMenuItem(IDM_EXIT, appState.frameWindow);
  });
  // Enter goes to the box, whose OK button has the focus: it answers it.
  hl::scheduleWhen(boxOpen, [&] {
    // The count has to be taken before Enter, which answers the box and closes it.
    modalsUnderTheBox = hl::openModalCount();
    hl::pressKey(VK_NEWLINE);
  });
  // This step needs the program to be still running after the box. Had Exit taken effect, the flag
  // would keep its initial false.
  hl::scheduleOutsideModals([&] { runningAfterTheBox = WinIsWindow(0, appState.frameWindow); });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(modalsUnderTheBox, 1u);
  EXPECT_EQ(starter.starts().size(), 1u);
  EXPECT_EQ(boxes(), (std::vector<Box>{{"TarvoDosStartSession ERROR 2", "Fatal Error!", 0, 0x4040}}));
  EXPECT_TRUE(runningAfterTheBox) << "File > Exit under the box ended the program";
}

TEST_F(UiLaunchTest, QuickPickItemsStartTheirEntries) {
  QuickPickTable table{};
  // The stored types 0 to 3 map to PM, VDM, windowed VDM and default sessions. The fifth entry
  // repeats 0, and it alone has no parameters.
  const LONG appTypes[5] = {0, 1, 2, 3, 0};
  for (int k = 1; k <= 5; ++k)
    table.entries[k - 1] =
        makeEntry(("Entry " + std::to_string(k)).c_str(), ("/usr/bin/p" + std::to_string(k)).c_str(),
                  k == 5 ? "" : ("-n " + std::to_string(k)).c_str(), appTypes[k - 1]);
  writeQuickPickFile(table);
  hl::scheduleOutsideModals([] {
    for (USHORT id = IDM_QUICKPICK1; id <= IDM_QUICKPICK5; ++id) hl::chooseMenuItem(id);
  });
  EXPECT_EQ(runProgram(), 0);
  const USHORT types[5] = {SSF_TYPE_PM, SSF_TYPE_VDM, SSF_TYPE_WINDOWEDVDM, SSF_TYPE_DEFAULT, SSF_TYPE_PM};
  ASSERT_EQ(starter.starts().size(), 5u);
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const platform::RecordedStart& start = starter.starts()[k - 1];
    EXPECT_EQ(start.PgmTitle, "Entry " + std::to_string(k));
    EXPECT_EQ(start.PgmName, "/usr/bin/p" + std::to_string(k));
    EXPECT_FALSE(start.inputsIsNull);
    // The parameters are passed on as stored, without the leading space that typed arguments
    // carry.
    EXPECT_EQ(start.PgmInputs, k == 5 ? "" : "-n " + std::to_string(k));
    EXPECT_EQ(start.SessionType, types[k - 1]);
  }
}

// The ids lie around the ranges in use: 300 and 350 come just before the items 301 to 305 and 351
// to 355, and 356 comes just after them. The table is compared too, so a command that changed an
// entry without starting anything would be noticed.
TEST_F(UiLaunchTest, CommandsOutsideTheMenuTableAndSubmenuHeadsDoNothing) {
  writeQuickPickFile(QuickPickTable{});
  Bytes before;
  hl::scheduleOutsideModals([&] {
    before = tableImage();
    for (USHORT id : {100, 200, 300, 350, 356, 0, 999, 0xFFFF})
      EXPECT_EQ(WinSendMsg(appState.clientWindow, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, 0)),
                nullptr);
  });
  // An empty step gives the program one more turn before the run ends, so that anything the
  // commands left pending can still show in the checks.
  hl::scheduleOutsideModals([] {});
  EXPECT_EQ(runProgram(), 0);
  EXPECT_TRUE(starter.starts().empty());
  EXPECT_EQ(tableImage(), before);
  EXPECT_EQ(boxes(), std::vector<Box>{});
}

}  // namespace
}  // namespace ui_test
