// The controls, dialogs and menu bar as a user works them with the keyboard
// and the mouse: the entry field by whole characters with selection and the
// clipboard, the spin button's arrows and hold, the dialog keys, menu mode.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/utf8_text.h"
#include "platform/window/window_core.h"
#include "platform/window/window_view.h"
#include "tests/window_test_support.h"

namespace {

using namespace window_test;
namespace hl = platform::headless;

// Dialog 20: an entry field; a radio group of four with a disabled one; a
// check box; a spin button; a static; OK (default) and Cancel.  Each control
// starts a group but the radio buttons after the first.
constexpr ULONG kTab = WS_VISIBLE | WS_TABSTOP | WS_GROUP;
// Tab order is the order of this table, so moving a row changes what the Tab tests must expect.
// Green, Blue and Grey have neither WS_TABSTOP nor WS_GROUP, which makes Red the way into a group
// that ends where Loud sets WS_GROUP. Cancel is a tab stop without WS_GROUP, so it belongs to the
// group that OK starts.
const platform::DialogItemTemplate kControlItems[] = {
    {WC_ENTRYFIELD, "", kTab | ES_AUTOSCROLL, 10, 110, 100, 9, 40, nullptr, 0},
    {WC_BUTTON, "~Red", kTab | BS_AUTORADIOBUTTON, 10, 90, 60, 10, 21, nullptr, 0},
    {WC_BUTTON, "~Green", WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 80, 60, 10, 22, nullptr, 0},
    {WC_BUTTON, "~Blue", WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 70, 60, 10, 23, nullptr, 0},
    {WC_BUTTON, "Gre~y", WS_VISIBLE | WS_DISABLED | BS_AUTORADIOBUTTON, 10, 60, 60, 10, 24, nullptr, 0},
    {WC_BUTTON, "~Loud", kTab | BS_AUTOCHECKBOX, 100, 90, 60, 10, 30, nullptr, 0},
    {WC_SPINBUTTON, "3", kTab | SPBS_NUMERICONLY, 100, 70, 30, 12, 31, nullptr, 0},
    {WC_STATIC, "Hint", WS_VISIBLE | WS_GROUP | SS_TEXT, 100, 50, 60, 10, 41, nullptr, 0},
    {WC_BUTTON, "OK", kTab | BS_PUSHBUTTON | BS_DEFAULT, 10, 4, 50, 14, DID_OK, nullptr, 0},
    {WC_BUTTON, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 70, 4, 50, 14, DID_CANCEL, nullptr, 0},
};
// The leading 20 is the id runDialog asks for. The item count is taken with std::size, so a
// control added to the table above needs no second change here.
const platform::DialogTemplate kControlDialogs[] = {
    {20, 0, 437, 1, 0xFFFF, "Controls", 0x94000080, FCF_TITLEBAR | FCF_DLGBORDER, 12, 16, 200, 130, 20,
     kControlItems, std::size(kControlItems)},
};
// Only the dialogs are this test's own; the menus and binaries are the shared ones, so the menu
// tests below depend on the ids in those shared tables.
const platform::ResourceModule kControlsModule{
    kMenus, std::size(kMenus), kControlDialogs, std::size(kControlDialogs), kBinaries, std::size(kBinaries)};

// What the dialog procedure got: notifications and commands.
std::vector<USHORT> dialogCommands;

// Ends the dialog with the command's id as its result, so WinDlgBox returns the same number that
// dialogCommands recorded and a test can compare the two. WM_COMMAND stops here; all other
// messages, the keys among them, go to the dialog default, whose behaviour is what the dialog
// tests check.
MRESULT ControlsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) {
    dialogCommands.push_back(SHORT1FROMMP(mp1));
    WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class WindowControlsTest : public WindowTest {
 protected:
  // The command list is a global that outlives a test, so it is emptied here. The queue is drained
  // before the message log is cleared; the other way round, messages left from creating the window
  // would be logged during the test and upset its counts.
  void SetUp() override {
    WindowTest::SetUp();
    platform::setProgramResourceModule(&kControlsModule);
    dialogCommands.clear();
    frame = createMainWindow(&client);
    hl::runUntilIdle();
    received().clear();
  }

  // Blocks until the dialog ends, so a test has to hand its keys and clicks to hl::schedule before
  // calling this. The result is the id given to WinDismissDlg; tests whose script leaves the
  // dialog open do not look at it.
  ULONG runDialog() { return WinDlgBox(HWND_DESKTOP, frame, ControlsDlgProc, 0, 20, nullptr); }

  // A control in the main window's client, owned by the client, with the
  // focus.
  HWND createControl(PCSZ cls, ULONG style, LONG cx, PVOID ctlData = nullptr) {
    // The client is both parent and owner, and it is as owner that it gets the control's
    // WM_CONTROL messages, which notifications() reads.
    HWND h = WinCreateWindow(client, cls, "", WS_VISIBLE | style, 4, 4, cx, 20, client, HWND_TOP, 77, ctlData,
                             nullptr);
    // The click gives the control the focus that later pressKey and typeText calls rely on.
    // Clearing the log afterwards drops whatever creation and the click sent, so a test counts
    // only its own notifications.
    hl::click(h);
    hl::runUntilIdle();
    received().clear();
    return h;
  }

  // The notification codes the client got from its controls.
  std::vector<USHORT> notifications() {
    std::vector<USHORT> codes;
    // WM_CONTROL carries the control's id in the low half of mp1 and the notification code in the
    // high half, hence the shift by 16.
    for (const Received& r : receivedOf(WM_CONTROL, client))
      codes.push_back(static_cast<USHORT>(r.mp1 >> 16));
    // Empties the whole log, not just the WM_CONTROL entries. A second call therefore gives only
    // what came since the first, and a test that also wants other messages must read them before
    // calling this.
    received().clear();
    return codes;
  }

  HWND frame = 0, client = 0;
};

USHORT focusedId() {
  return WinQueryWindowUShort(hl::focusWindow(), QWS_ID);
}

// --- Dialogs ---------------------------------------------------------------

TEST_F(WindowControlsTest, TabAndShiftTabVisitTheTabStopsInTemplateOrderRoundTheEnd) {
  // Queued now, run once the dialog of runDialog below is up; until then there is no control to
  // have the focus.
  hl::schedule([] {
    EXPECT_EQ(focusedId(), 40) << "the first tab stop has the focus";
    // Each row starts where the one before it ended. Six Tabs from 40 go once round and back to
    // 40, passing over the static 41 and the radio buttons after 21; three steps back then cross
    // the start to Cancel and end on 31.
    const struct {
      USHORT key;
      USHORT focus;
    } rows[] = {{VK_TAB, 21},
                {VK_TAB, 30},
                {VK_TAB, 31},
                {VK_TAB, DID_OK},
                {VK_TAB, DID_CANCEL},
                {VK_TAB, 40},
                {VK_BACKTAB, DID_CANCEL},
                {VK_BACKTAB, DID_OK},
                {VK_BACKTAB, 31}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.focus);
      // A back tab is sent with the shift state as well, the way a keyboard produces it.
      hl::pressKey(row.key, row.key == VK_BACKTAB ? KC_SHIFT : 0);
      hl::runUntilIdle();
      EXPECT_EQ(focusedId(), row.focus);
    }
    // A radio group is one stop, at its chosen button.
    WinSendMsg(hl::dialogItem(23), BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    // The focus is on 31 at this point, so the first step back reaches the check box 30 and the
    // second enters the radio group, now at Blue (23) instead of its first button.
    hl::pressKey(VK_BACKTAB, KC_SHIFT);
    hl::pressKey(VK_BACKTAB, KC_SHIFT);
    hl::runUntilIdle();
    EXPECT_EQ(focusedId(), 23);
  });
  runDialog();
}

TEST_F(WindowControlsTest, ArrowsMoveInsideTheRadioGroupAndChooseAsTheyMove) {
  hl::schedule([] {
    hl::pressKey(VK_TAB);  // to Red, which is not chosen yet
    hl::runUntilIdle();
    // Starting on 21: Down gives 22 and Right 23. Down again would meet the disabled 24, so it
    // wraps to 21; Up from there passes 24 the other way and gives 23, and Left gives 22.
    const struct {
      USHORT key;
      USHORT focus;
    } rows[] = {{VK_DOWN, 22}, {VK_RIGHT, 23}, {VK_DOWN, 21}, {VK_UP, 23}, {VK_LEFT, 22}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.focus);
      hl::pressKey(row.key);
      hl::runUntilIdle();
      EXPECT_EQ(focusedId(), row.focus) << "the disabled button is passed over";
      // Looks at all four buttons, so a move that chose the new button without clearing the old
      // one fails, as does one that checked the disabled 24.
      for (USHORT id : {21, 22, 23, 24}) EXPECT_EQ(hl::isChecked(id), id == row.focus) << id;
    }
    // Tab leaves the radio group from 22 for the check box 30. Down then has no other member to go
    // to, so the focus has to stay, and an arrow must not toggle the box either.
    hl::pressKey(VK_TAB);
    hl::pressKey(VK_DOWN);
    hl::runUntilIdle();
    EXPECT_EQ(focusedId(), 30) << "the check box is a group of its own";
    EXPECT_FALSE(hl::isChecked(30));
  });
  runDialog();
}

TEST_F(WindowControlsTest, EnterSpaceAndEscapeGiveTheCommandsAUserMeans) {
  struct Row {
    const char* name;
    std::vector<USHORT> keys;
    USHORT command;
  };
  // Every run starts on the entry field 40. One step back wraps to Cancel, two Tabs reach the
  // check box by way of the radio group, and three reach the spin button.
  const Row rows[] = {
      {"Enter in the entry field presses the default button", {VK_NEWLINE}, DID_OK},
      {"Enter on a focused Cancel gives Cancel", {VK_BACKTAB, VK_NEWLINE}, DID_CANCEL},
      {"Space on a focused Cancel", {VK_BACKTAB, VK_SPACE}, DID_CANCEL},
      {"Enter in the spin button reaches the dialog", {VK_TAB, VK_TAB, VK_TAB, VK_NEWLINE}, DID_OK},
      {"Space on the check box only checks it", {VK_TAB, VK_TAB, VK_SPACE, VK_ESC}, DID_CANCEL},
      {"Escape", {VK_ESC}, DID_CANCEL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // SetUp clears the list once per test, but each row opens a dialog of its own, and the
    // comparison below expects exactly one command.
    dialogCommands.clear();
    bool checked = false;
    // Capturing the row and checked by reference works because runDialog returns within the same
    // pass of the loop, while both still exist.
    hl::schedule([&] {
      for (USHORT key : row.keys) {
        hl::pressKey(key, key == VK_BACKTAB ? KC_SHIFT : 0);
        hl::runUntilIdle();
        // Space on Cancel closes the dialog, after which there is no check box to ask; the
        // openModal test keeps that row from trying. In the check box row the state is read here,
        // before Escape takes the dialog away.
        if (key == VK_SPACE && hl::openModal()) checked = hl::isChecked(30);
      }
    });
    EXPECT_EQ(runDialog(), row.command);
    EXPECT_EQ(dialogCommands, std::vector<USHORT>{row.command});
    // Four keys together with DID_CANCEL pick out the check box row alone: the spin button row has
    // four keys too but ends with DID_OK. A new row with that combination would break this test of
    // the expected value.
    EXPECT_EQ(checked, row.keys.size() == 4 && row.command == DID_CANCEL);
  }
}

TEST_F(WindowControlsTest, APushButtonClicksOnlyWhenReleasedOverItself) {
  bool pressedShown = false;
  // pressedShown starts false and is set by the script, so the check after the dialog also fails
  // if the script did not run.
  hl::schedule([&] {
    HWND ok = hl::dialogItem(DID_OK), cancel = hl::dialogItem(DID_CANCEL);
    hl::mouseButton(ok, 1, true, 5, 5);
    hl::runUntilIdle();
    pressedShown = platform::view::window(ok)->pressed;
    // The point is given in OK's own coordinates, and x 500 is well past its right edge. The
    // release still has to end the pressed state, but without a command.
    hl::mouseButton(ok, 1, false, 500, 5);  // let go beside it
    hl::runUntilIdle();
    EXPECT_FALSE(platform::view::window(ok)->pressed);
    EXPECT_TRUE(dialogCommands.empty());
    // Press and release are at different points, (5, 5) and (6, 6), both inside Cancel: a small
    // movement between them does not spoil the click. This is also what ends the dialog.
    hl::mouseButton(cancel, 1, true, 5, 5);
    hl::mouseButton(cancel, 1, false, 6, 6);
  });
  EXPECT_EQ(runDialog(), static_cast<ULONG>(DID_CANCEL));
  EXPECT_TRUE(pressedShown);
  EXPECT_EQ(dialogCommands, std::vector<USHORT>{DID_CANCEL});
}

TEST_F(WindowControlsTest, TheDefaultEmphasisFollowsTheFocusAmongPushButtons) {
  hl::schedule([] {
    // The pair is OK first, Cancel second. Both are asked each time because exactly one of them
    // should look like the default.
    auto shown = [] {
      return std::make_pair(platform::view::showsAsDefault(hl::dialogItem(DID_OK)),
                            platform::view::showsAsDefault(hl::dialogItem(DID_CANCEL)));
    };
    EXPECT_EQ(shown(), std::make_pair(true, false));
    hl::pressKey(VK_BACKTAB, KC_SHIFT);
    hl::runUntilIdle();
    EXPECT_EQ(shown(), std::make_pair(false, true)) << "Cancel has the focus";
    // Tab from Cancel wraps to the entry field. That is no push button, so the emphasis goes back
    // to OK, which has BS_DEFAULT in the template.
    hl::pressKey(VK_TAB);
    hl::runUntilIdle();
    EXPECT_EQ(shown(), std::make_pair(true, false));
  });
  runDialog();
}

TEST_F(WindowControlsTest, EscapeNeverClosesTheMainWindow) {
  // Returning true makes r the answer to the message; returning false leaves it to the usual
  // handling. Only WM_CHAR is diverted, to the dialog default of the client's parent, which is the
  // frame.
  reaction() = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& r) {
    if (msg != WM_CHAR) return false;
    // A client that leaves its keys to the dialog default still keeps its
    // frame.
    r = WinDefDlgProc(WinQueryWindow(hwnd, QW_PARENT), msg, mp1, mp2);
    return true;
  };
  hl::pressKey(VK_ESC);
  EXPECT_FALSE(hl::runUntilIdle()) << "no WM_QUIT";
  EXPECT_TRUE(WinIsWindow(hab, frame));
  EXPECT_TRUE(WinIsWindowVisible(frame));
  EXPECT_TRUE(receivedOf(WM_COMMAND).empty());
  EXPECT_TRUE(receivedOf(WM_CLOSE).empty());
}

// --- Spin button -------------------------------------------------------------

TEST_F(WindowControlsTest, SpinButtonArrowsStepAndStopAtTheLimits) {
  HWND spin = createControl(WC_SPINBUTTON, SPBS_NUMERICONLY, 40);
  // The upper limit comes first, the lower second. The -2 travels as an unsigned bit pattern and
  // has to be read back as signed, which the row ending at \"-2\" shows.
  WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(3), MPFROMLONG(static_cast<ULONG>(-2)));
  WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(1), MPVOID);
  // The rows build on each other from the value 1: up to 2, up to 3, held at 3, down to 2, then 1,
  // 0, -1, -2, and up to -1.
  const struct {
    const char* name;
    std::function<void()> act;
    const char* shown;
  } rows[] = {
      {"Up", [] { hl::pressKey(VK_UP); }, "2"},
      {"Up", [] { hl::pressKey(VK_UP); }, "3"},
      {"Up at the upper limit", [] { hl::pressKey(VK_UP); }, "3"},
      {"down arrow", [&] { hl::spinArrow(spin, false, true), hl::spinArrow(spin, false, false); }, "2"},
      {"Down four times",
       [] {
         for (int i = 0; i < 4; ++i) hl::pressKey(VK_DOWN);
       },
       "-2"},
      {"up arrow", [&] { hl::spinArrow(spin, true, true), hl::spinArrow(spin, true, false); }, "-1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    hl::runUntilIdle();
    EXPECT_EQ(hl::windowText(spin), row.shown);
  }
  std::vector<USHORT> codes = notifications();
  // Up is three key presses and one click on the arrow, 4; down is one click and four keys, 5. Of
  // these 9 steps one met the limit, leaving 8 changes, so setting the limits and the start value
  // must report no change. SPBN_ENDSPIN comes with the two mouse releases and not with the keys.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), SPBN_UPARROW), 4);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), SPBN_DOWNARROW), 5);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), SPBN_CHANGE), 8) << "a step at the limit changes nothing";
  EXPECT_EQ(std::count(codes.begin(), codes.end(), SPBN_ENDSPIN), 2);
}

TEST_F(WindowControlsTest, AHeldArrowRepeatsAndWithFastSpinSpeedsUp) {
  // The press itself counts 1. Repeats at 300, 400 and so on to 1200 ms are ten more, giving 11.
  // With fast spin the next 3100 ms add 20 + 50 + 110 = 180, where the slow rate would add 31, so
  // the value ends at 191.
  const struct {
    const char* name;
    ULONG style;
    uint64_t heldMs;
    LONG value;
  } rows[] = {
      {"a press alone", 0, 0, 1},
      {"just before the first repeat", 0, 299, 1},
      {"the first repeat", 0, 300, 2},
      {"then every 100 ms", 0, 1200, 11},
      {"fast spin: as slow for the first second", SPBS_FASTSPIN, 1200, 11},
      {"fast spin: faster after", SPBS_FASTSPIN, 4300, 1 + 10 + 20 + 50 + 110},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HWND spin = createControl(WC_SPINBUTTON, SPBS_NUMERICONLY | row.style, 40);
    // The range is far wider than the largest result, 191, so no row is cut short by a limit.
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(10000), MPFROMLONG(0));
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(0), MPVOID);
    hl::spinArrow(spin, true, true);
    // The press must be handled before the clock moves, since the repeats are timed from it.
    hl::runUntilIdle();
    hl::advanceClock(row.heldMs);
    hl::spinArrow(spin, true, false);
    hl::runUntilIdle();
    // A repeat timer that outlived the release would add at least ten steps in this second and
    // show up in the value.
    hl::advanceClock(1000);
    // -1 lies outside the limits 0 to 10000, so a query that stored nothing cannot pass for a
    // result.
    LONG value = -1;
    WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
    EXPECT_EQ(value, row.value) << "and nothing after the release";
    WinDestroyWindow(spin);
  }
}

TEST_F(WindowControlsTest, ANumericSpinButtonTakesDigitsAndAMinusWhereTheLimitsAllowOne) {
  // A minus is refused when the lower limit is 0, and also after a digit, so \"4-\" leaves \"4\";
  // other characters are dropped one by one, so \"x1é\" leaves \"1\". Of twelve digits eleven
  // stay. That number is above the upper limit of 0x7FFFFFFF, so typing is not held to the limits.
  const struct {
    LONG low;
    const char* typed;
    const char* shown;
  } rows[] = {
      {-5, "-3", "-3"}, {0, "-3", "3"}, {-5, "4-", "4"}, {-5, "x1é", "1"}, {0, "123456789012", "12345678901"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    HWND spin = createControl(WC_SPINBUTTON, SPBS_NUMERICONLY, 40);
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(0x7FFFFFFF), MPFROMLONG(static_cast<ULONG>(row.low)));
    // Emptied first, because the typed characters would otherwise join the text the control starts
    // with.
    WinSetWindowText(spin, "");
    hl::typeText(row.typed);
    hl::runUntilIdle();
    EXPECT_EQ(hl::windowText(spin), row.shown);
    WinDestroyWindow(spin);
  }
}

// --- Entry field -------------------------------------------------------------

struct Selection {
  // Byte offsets into the text, not counts of characters: after \"aé€\" the cursor stands at 1 + 2
  // + 3 = 6. Equal values mean a bare cursor with nothing selected.
  USHORT from, to;
  bool operator==(const Selection&) const = default;
};
Selection selectionOf(HWND entry) {
  // Both ends come packed in one result, the start in the low 16 bits and the end in the high 16,
  // so 0x00050000 is {0, 5}.
  ULONG sel = LONGFROMMR(WinSendMsg(entry, EM_QUERYSEL, MPVOID, MPVOID));
  return {static_cast<USHORT>(sel & 0xFFFF), static_cast<USHORT>(sel >> 16)};
}

// The headless font is 8 pels a character; the text starts 2 pels in.
LONG xOfCharacter(int i) {
  // One pel inside character i, so i = 3 gives 27. Callers subtract 1 to hit the edge in front of
  // a character: for i = 5 that is 42, between the fifth character and the sixth.
  return 2 + 8 * i + 1;
}

TEST_F(WindowControlsTest, EntryFieldMovesAndDeletesByWholeCharacters) {
  HWND entry = createControl(WC_ENTRYFIELD, 0, 200);
  struct Row {
    const char* name;
    std::function<void()> act;
    const char* text;
    USHORT cursor;
  };
  // One field goes through all rows in turn, so the order matters. The cursor counts bytes:
  // Backspace takes the 3 of the euro sign (6 to 3), Left the 2 of the e acute (3 to 1), and the
  // two characters of input method text add 3 each (1 to 7).
  const Row rows[] = {
      {"typed", [] { hl::typeText("a\xC3\xA9\xE2\x82\xAC"); }, "a\xC3\xA9\xE2\x82\xAC", 6},
      {"Backspace removes the euro sign", [] { hl::pressKey(VK_BACKSPACE); }, "a\xC3\xA9", 3},
      {"Left steps over the e acute", [] { hl::pressKey(VK_LEFT); }, "a\xC3\xA9", 1},
      {"Delete removes it", [] { hl::pressKey(VK_DELETE); }, "a", 1},
      {"input method text", [] { hl::typeUtf8("\xE6\x97\xA5\xE6\x9C\xAC"); }, "a\xE6\x97\xA5\xE6\x9C\xAC", 7},
      {"Home", [] { hl::pressKey(VK_HOME); }, "a\xE6\x97\xA5\xE6\x9C\xAC", 0},
      {"Right twice", [] { hl::pressKey(VK_RIGHT), hl::pressKey(VK_RIGHT); }, "a\xE6\x97\xA5\xE6\x9C\xAC", 4},
      {"a stray byte is one character",
       [&] {
         WinSetWindowText(entry, "x\xA9y");
         hl::pressKey(VK_BACKSPACE);
         hl::pressKey(VK_BACKSPACE);
       },
       "x", 1},
      {"a text set over the limit keeps whole characters, nothing selected",
       [&] {
         hl::pressKey(VK_LEFT);
         hl::pressKey(VK_RIGHT, KC_SHIFT);
         // The keys are only queued until this call; without it the selection would be read before
         // they took effect.
         hl::runUntilIdle();
         // A failure here leaves only the lambda, not the test, so the loop still runs its own
         // checks afterwards.
         ASSERT_EQ(selectionOf(entry), (Selection{0, 1}));
         WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(5), MPVOID);
         // The new text is 6 bytes and the limit 5. Cutting at 5 would split the second e acute,
         // so it goes as a whole and 4 bytes stay, with the cursor behind them and the selection
         // {0, 1} gone.
         WinSetWindowText(entry, "ab\xC3\xA9\xC3\xA9");
       },
       "ab\xC3\xA9", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    hl::runUntilIdle();
    EXPECT_EQ(hl::windowText(entry), row.text);
    EXPECT_EQ(selectionOf(entry), (Selection{row.cursor, row.cursor}));
  }
  EXPECT_FALSE(notifications().empty());
}

// A text in the original platform's code page (850) keeps its bytes while
// the user only looks, moves and copies (the clipboard gets UTF-8); the
// first edit turns the whole text into UTF-8, cut to the limit on a
// character boundary.
TEST_F(WindowControlsTest, EntryFieldKeepsACodePageTextUntilItsFirstEdit) {
  HWND entry = createControl(WC_ENTRYFIELD, 0, 200);
  struct Row {
    const char* name;
    std::function<void()> act;
    std::string text;
    std::string clipboard;
  };
  // The rows share one field and one clipboard. Only the first row copies, so the same clipboard
  // text is expected in all the later ones.
  const Row rows[] = {
      {"shown, moved over, selected and copied",
       [&] {
         WinSetWindowText(entry, "Caf\x82");
         hl::pressKey(VK_LEFT);
         hl::pressKey(VK_HOME);
         hl::pressKey(VK_END, KC_SHIFT);
         hl::pressKey(VK_INSERT, KC_CTRL);
         hl::pressKey(VK_END);
       },
       "Caf\x82", "Caf\xC3\xA9"},
      {"a letter typed", [] { hl::typeText("s"); }, "Caf\xC3\xA9s", "Caf\xC3\xA9"},
      {"Backspace after the first letter",
       [&] {
         WinSetWindowText(entry, "\x8Erger");
         hl::pressKey(VK_HOME);
         hl::pressKey(VK_RIGHT);
         hl::pressKey(VK_BACKSPACE);
       },
       "rger", "Caf\xC3\xA9"},
      {"Delete with nothing to delete changes nothing",
       [&] {
         // Setting the text leaves the cursor at its end, where Delete finds nothing; after Home,
         // Backspace finds nothing either. Neither counts as an edit, so the single byte stays as
         // it was.
         WinSetWindowText(entry, "\x8E");
         hl::pressKey(VK_DELETE);
         hl::pressKey(VK_HOME);
         hl::pressKey(VK_BACKSPACE);
       },
       "\x8E", "Caf\xC3\xA9"},
      {"the longer form cut to the limit",
       [&] {
         WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(6), MPVOID);
         // Four code page letters of one byte become two bytes each in UTF-8, 8 in all against a
         // limit of 6, so three letters stay. The x finds no room, yet typing it still causes the
         // conversion.
         WinSetWindowText(entry, "\x82\x85\x8A\x97");
         hl::typeText("x");
       },
       "\xC3\xA9\xC3\xA0\xC3\xA8", "Caf\xC3\xA9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    hl::runUntilIdle();
    EXPECT_EQ(hl::windowText(entry), row.text);
    EXPECT_EQ(hl::clipboardText(), row.clipboard);
  }
}

TEST_F(WindowControlsTest, EntryFieldSelectsWithShiftAndTheMouseAndUsesTheClipboard) {
  HWND entry = createControl(WC_ENTRYFIELD, 0, 200);
  hl::typeText("hello world");
  hl::runUntilIdle();
  struct Row {
    const char* name;
    std::function<void()> act;
    const char* text;
    Selection selection;
    const char* clipboard;
    // The primary selection follows the text as soon as it is selected, while the clipboard
    // changes only on a copy or cut. Separate columns catch one being written in place of the
    // other.
    const char* primary;
  };
  const Row rows[] = {
      {"drag over hello",
       [&] {
         // The drag starts at the left edge of the text, passes through the fourth character and
         // ends on the edge before the sixth, which selects bytes 0 to 5.
         hl::mouseButton(entry, 1, true, xOfCharacter(0) - 1, 5);
         hl::mouseMove(entry, xOfCharacter(3), 5);
         hl::mouseMove(entry, xOfCharacter(5) - 1, 5);
         hl::mouseButton(entry, 1, false, xOfCharacter(5) - 1, 5);
       },
       "hello world",
       {0, 5},
       "",
       "hello"},
      {"Ctrl+C", [] { hl::pressChar('c', KC_CTRL); }, "hello world", {0, 5}, "hello", "hello"},
      {"End, Ctrl+V",
       [] { hl::pressKey(VK_END), hl::pressChar('v', KC_CTRL); },
       "hello worldhello",
       {16, 16},
       "hello",
       "hello"},
      {"double click selects the word",
       [&] {
         hl::mouseButton(entry, 1, true, xOfCharacter(7), 5);
         hl::mouseButton(entry, 1, false, xOfCharacter(7), 5);
         // The last argument makes this press the second of a double click. It falls on the o of
         // \"worldhello\", the word that the paste before it made out of bytes 6 to 16.
         hl::mouseButton(entry, 1, true, xOfCharacter(7), 5, 2);
         hl::mouseButton(entry, 1, false, xOfCharacter(7), 5);
       },
       "hello worldhello",
       {6, 16},
       "hello",
       "worldhello"},
      {"typing replaces the selection",
       [] { hl::typeText("there"); },
       "hello there",
       {11, 11},
       "hello",
       "worldhello"},
      {"Shift+Home, Shift+Delete cuts",
       [] { hl::pressKey(VK_HOME, KC_SHIFT), hl::pressKey(VK_DELETE, KC_SHIFT); },
       "",
       {0, 0},
       "hello there",
       "hello there"},
      {"Shift+Insert pastes",
       [] { hl::pressKey(VK_INSERT, KC_SHIFT); },
       "hello there",
       {11, 11},
       "hello there",
       "hello there"},
      {"Shift+Left twice, Ctrl+Insert copies",
       [] {
         hl::pressKey(VK_LEFT, KC_SHIFT), hl::pressKey(VK_LEFT, KC_SHIFT), hl::pressKey(VK_INSERT, KC_CTRL);
       },
       "hello there",
       {9, 11},
       "re",
       "re"},
      {"Ctrl+X", [] { hl::pressChar('x', KC_CTRL); }, "hello the", {9, 9}, "re", "re"},
      {"middle click pastes the primary selection there",
       [&] {
         // With true this sets the primary selection and leaves the clipboard at \"re\". The
         // middle click then inserts at the edge before character 6, and four pasted bytes put the
         // cursor at 10.
         hl::setClipboard("big ", true);
         hl::mouseButton(entry, 3, true, xOfCharacter(6) - 1, 5);
         hl::mouseButton(entry, 3, false, xOfCharacter(6) - 1, 5);
       },
       "hello big the",
       {10, 10},
       "re",
       "big "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    hl::runUntilIdle();
    EXPECT_EQ(hl::windowText(entry), row.text);
    EXPECT_EQ(selectionOf(entry), row.selection);
    EXPECT_EQ(hl::clipboardText(), row.clipboard);
    EXPECT_EQ(hl::clipboardText(true), row.primary);
  }
}

TEST_F(WindowControlsTest, TypingAndPastingKeepTheTextLimitOnACharacterBoundary) {
  // The limit counts bytes. At 5, \"abc\" leaves 2, too few for the 3 of the euro sign, and the d
  // behind it is dropped too, because a paste is cut and not picked over. The literals are split
  // before the d, since a hex escape would otherwise take it as another digit.
  const struct {
    const char* name;
    USHORT limit;
    const char* typed;
    const char* pasted;
    const char* text;
  } rows[] = {
      {"a paste that fits", 10, "abc",
       "\xE2\x82\xAC"
       "d",
       "abc\xE2\x82\xAC"
       "d"},
      {"a paste cut after a whole character", 6, "abc",
       "\xE2\x82\xAC"
       "d",
       "abc\xE2\x82\xAC"},
      {"a paste cut before a character that does not fit", 5, "abc",
       "\xE2\x82\xAC"
       "d",
       "abc"},
      {"a paste of several lines takes the first", 20, "", "one\ntwo", "one"},
      {"typing stops at the limit", 4, "abc\xC3\xA9", "", "abc"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HWND entry = createControl(WC_ENTRYFIELD, 0, 200);
    WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(row.limit), MPVOID);
    hl::typeText(row.typed);
    hl::setClipboard(row.pasted);
    hl::pressChar('v', KC_CTRL);
    hl::runUntilIdle();
    EXPECT_EQ(hl::windowText(entry), row.text);
    WinDestroyWindow(entry);
  }
}

TEST_F(WindowControlsTest, EntryFieldTellsItsOwnerAndScrollsToKeepTheCursorInView) {
  // Five characters of 8 pels are 40, and 2 pels on either side make the 44.
  HWND entry = createControl(WC_ENTRYFIELD, ES_AUTOSCROLL, 44);  // room for 5 characters
  hl::typeText("abcdefghij");
  hl::runUntilIdle();
  std::vector<USHORT> codes = notifications();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 10);
  const platform::core::Window* w = platform::view::window(entry);
  // With the cursor behind the tenth character and room for five, the first one shown is 10 - 5 =
  // 5.
  EXPECT_EQ(w->firstVisible, 5u);
  hl::pressKey(VK_HOME);
  hl::runUntilIdle();
  EXPECT_EQ(w->firstVisible, 0u);
  EXPECT_TRUE(notifications().empty()) << "moving changes nothing";
  // Clicking the client takes the focus from the field, and losing it is the one thing the owner
  // should hear about.
  hl::click(client);
  hl::runUntilIdle();
  EXPECT_EQ(notifications(), std::vector<USHORT>{EN_KILLFOCUS});

  // A text as long as a field can hold scrolls to its end as well.
  WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(60000), MPVOID);
  // 60000 does not fit a signed 16-bit number, and at 8 pels a character the text is 480000 pels
  // wide, so narrow arithmetic on offsets or widths would fail here.
  WinSetWindowText(entry, std::string(60000, 'x').c_str());
  hl::click(entry);
  // Home first, so that End really has to scroll the whole way to 60000 - 5 = 59995.
  hl::pressKey(VK_HOME);
  hl::pressKey(VK_END);
  hl::runUntilIdle();
  EXPECT_EQ(w->firstVisible, 60000u - 5);
}

// Stepping back by characters meets the boundaries that reading forward
// finds, whatever the bytes.
TEST(Utf8TextTest, StepsBackAndForthMeetTheSameBoundaries) {
  // Beside well-formed text there are stray and cut-off sequences, a surrogate, a value above
  // U+10FFFF, an overlong form and bytes that UTF-8 does not use at all. The last literal is split
  // so that the b is not read as part of the hex escape.
  const std::string texts[] = {
      "plain",
      "\xC3\xA9t\xC3\xA9",
      "\xE2\x82\xAC\x82",
      "\xF0\x9F\x98\x80!",
      "\xE2\xC3\xA9",
      "\xC3",
      "\xED\xA0\x80",
      "\xF4\x90\x80\x80",
      "\xE0\x80\xAF",
      "a\xFF\xFE"
      "b",
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    std::vector<size_t> forward{0};
    // Collects each boundary from 0 to the end: an e acute, a t and another e acute give 0, 2, 3,
    // 5. The loop ends only if next moves forward on every call, whatever the bytes are.
    for (size_t i = 0; i < t.size();) forward.push_back(i = platform::utf8::next(t, i));
    std::vector<size_t> backward{t.size()};
    for (size_t i = t.size(); i > 0;) backward.insert(backward.begin(), i = platform::utf8::previous(t, i));
    EXPECT_EQ(backward, forward);
    // There is one boundary more than there are characters, as both ends of the text are in the
    // list.
    EXPECT_EQ(platform::utf8::count(t), forward.size() - 1);
  }
  EXPECT_EQ(platform::utf8::count("\xE2\x82\xAC\x82"), 2u) << "the stray byte counts as one";
}

// --- Menu mode ---------------------------------------------------------------

TEST_F(WindowControlsTest, MenuModeByTheKeyboard) {
  struct Row {
    const char* name;
    std::function<void()> act;
    // The open submenus from the bar inwards, so {300, 350} is 350 opened from within 300. A
    // highlighted id of 0 stands for no menu mode.
    std::vector<USHORT> open;
    USHORT highlighted;
  };
  // The key is captured by value, because the returned function is called long after this call has
  // ended.
  auto key = [](USHORT vk) { return [vk] { hl::pressKey(vk); }; };
  // One session, each row going on from the last. Escape goes back one level at a time: it closes
  // the submenu, leaving 300 highlighted on the bar, and leaves menu mode only with nothing open.
  // In the row for 400 the submenu and the item highlighted in it have the same id.
  const Row rows[] = {
      {"F10 highlights the first bar item", key(VK_F10), {}, 100},
      {"Right moves along the bar", key(VK_RIGHT), {}, 300},
      {"Down opens the submenu", key(VK_DOWN), {300}, 301},
      {"Down moves inside it", key(VK_DOWN), {300}, 350},
      {"Right opens a nested submenu", key(VK_RIGHT), {300, 350}, 351},
      {"Left closes it", key(VK_LEFT), {300}, 350},
      {"Escape closes the submenu", key(VK_ESC), {}, 300},
      {"Left with nothing open", key(VK_LEFT), {}, 100},
      {"Escape leaves menu mode", key(VK_ESC), {}, 0},
      {"Alt+F opens File", [] { hl::pressChar('f', KC_ALT); }, {100}, 101},
      {"Down skips the separator", key(VK_DOWN), {100}, 103},
      {"Down wraps round", key(VK_DOWN), {100}, 101},
      {"Left opens the last bar item's submenu", key(VK_LEFT), {400}, 400},
      {"Right wraps round to the first", key(VK_RIGHT), {100}, 101},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    hl::runUntilIdle();
    platform::view::MenuMode mode = platform::view::menuMode();
    EXPECT_EQ(mode.frame, row.highlighted ? frame : 0u);
    EXPECT_EQ(mode.openSubmenus, row.open);
    EXPECT_EQ(mode.highlighted, row.highlighted);
  }
  EXPECT_TRUE(receivedOf(WM_CHAR, client).empty()) << "the menu takes the keys in menu mode";
  auto initMenus = receivedOf(WM_INITMENU, client);
  ASSERT_FALSE(initMenus.empty());
  EXPECT_EQ(initMenus.back().mp1 & 0xFFFF, 100u) << "the last submenu opened";
  // The whole of mp1 is compared, so its high half must be 0; the test of chosen items below
  // expects a 1 there.
  EXPECT_EQ(receivedOf(WM_MENUSELECT, client).back().mp1, 101u) << "item 101 highlighted, not chosen";
}

TEST_F(WindowControlsTest, MenuItemsAreChosenByEnterAndByMnemonic) {
  // F10 only highlights 100 on the bar, so the first Enter opens its submenu at 101 and the second
  // chooses it. That second one is the keypad's key, so both Enter keys are covered.
  const struct {
    const char* name;
    std::function<void()> act;
    USHORT command;
  } rows[] = {
      {"Alt+F, Down, Enter",
       [] { hl::pressChar('f', KC_ALT), hl::pressKey(VK_DOWN), hl::pressKey(VK_NEWLINE); }, 103},
      {"Alt+P then the letter 1", [] { hl::pressChar('p', KC_ALT), hl::pressChar('1'); }, 301},
      {"F10, Enter on the bar, Enter",
       [] { hl::pressKey(VK_F10), hl::pressKey(VK_NEWLINE), hl::pressKey(VK_ENTER); }, 101},
      {"Alt+H, A", [] { hl::pressChar('h', KC_ALT), hl::pressChar('A'); }, 400},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    received().clear();
    row.act();
    hl::runUntilIdle();
    auto commands = receivedOf(WM_COMMAND, client);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].mp1 & 0xFFFF, row.command);
    EXPECT_EQ(platform::view::menuMode().frame, 0u) << "choosing ends menu mode";
    auto selects = receivedOf(WM_MENUSELECT, client);
    ASSERT_FALSE(selects.empty());
    // Bit 16 marks the item as chosen, so command 103 is reported as 65536 + 103 = 65639.
    EXPECT_EQ(selects.back().mp1, row.command | (1u << 16)) << "chosen";
  }
  hl::pressChar('q', KC_ALT);
  hl::runUntilIdle();
  EXPECT_EQ(platform::view::menuMode().frame, 0u) << "Alt with no mnemonic of the bar is a plain key";
}

}  // namespace
