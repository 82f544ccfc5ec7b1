// Dialogs from templates, their controls, and the nested loops of dialogs,
// message boxes and file dialogs, driven as a user would drive them.
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/api/pm_file_dialog.h"
#include "platform/api/system_services.h"
#include "platform/backends/headless/modal_log.h"
#include "platform/window/window_core.h"
#include "resources/program_resources.h"
#include "tests/window_test_support.h"

namespace {

using namespace window_test;
namespace hl = platform::headless;

// What the dialog procedure under test saw and did.
struct DialogRecord {
  // Holds each message in arrival order, so a test can take front() as the first one the procedure
  // ever saw.
  std::vector<ULONG> messages;
  // The low word of mp1 from each WM_COMMAND, which is the id of the control or key command behind
  // it.
  std::vector<USHORT> commands;
  // When true, the first command ends the dialog. When false, commands are logged and swallowed,
  // so the procedure itself never closes the dialog.
  bool dismissOnCommand = true;
};
// A window procedure gets no context argument, so it reaches the running test's record through
// this pointer. SetUp points it at the fixture's member and TearDown clears it; while it is null
// nothing is recorded.
DialogRecord* dialogRecord = nullptr;

// Logs every message, then answers WM_COMMAND itself and leaves the rest to the default procedure.
// It dismisses with 100 plus the command id, so OK (1) makes WinDlgBox return 101, while the
// default procedure would give a plain 1. The offset tells a test which of the two ended the
// dialog.
MRESULT RecordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (dialogRecord) dialogRecord->messages.push_back(msg);
  if (msg == WM_COMMAND && dialogRecord) {
    dialogRecord->commands.push_back(SHORT1FROMMP(mp1));
    if (dialogRecord->dismissOnCommand) WinDismissDlg(hwnd, 100 + SHORT1FROMMP(mp1));
    // Returning here keeps the command from WinDefDlgProc, which would dismiss the dialog by
    // itself and defeat dismissOnCommand = false.
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class WindowDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dialogRecord = &record;
    frame = createMainWindow(&client);
    // Let the messages of window creation arrive before the log is cleared; otherwise they would
    // be counted among those a test causes.
    hl::runUntilIdle();
    received().clear();
  }
  void TearDown() override {
    // Cleared before the base class tears down, so that messages sent to a dialog procedure from
    // then on cannot write to the record.
    dialogRecord = nullptr;
    WindowTest::TearDown();
  }

  // Opens template 10, owned by the frame, and returns the value the dialog was dismissed with.
  // The call blocks in the dialog's own loop, so whatever the user is to do must be scheduled
  // before it.
  ULONG runDialog(PFNWP proc = RecordingDlgProc) {
    return WinDlgBox(HWND_DESKTOP, frame, proc, 0, 10, nullptr);
  }

  DialogRecord record;
  HWND frame = 0;
  HWND client = 0;
};

TEST_F(WindowDialogTest, DialogIsBuiltFromItsTemplateWithInitDlgFirst) {
  std::vector<std::string> seen;
  // The action runs inside the nested loop that runDialog starts further down. An ASSERT in it
  // leaves only the lambda, not the test.
  hl::schedule([&] {
    auto open = hl::openModal();
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->kind, hl::ModalKind::Dialog);
    EXPECT_EQ(open->resourceId, 10u);
    EXPECT_EQ(open->title, "Test Dialog");
    // One dialog unit is 2 pels each way; the dialog lies at its template
    // position from the owner frame's corner, and the template's rectangle
    // is its interior: the headless desktop's 3-pel dialog border and
    // 20-pel title bar lie around it.
    SWP pos;
    WinQueryWindowPos(open->window, &pos);
    EXPECT_EQ(pos.x, 256 + 24);
    EXPECT_EQ(pos.y, 256 + 32);
    // The border counts on both sides, so the width is 480 + 6 = 486. The height also gets the
    // title bar: 200 + 6 + 20 = 226.
    EXPECT_EQ(pos.cx, 480 + 2 * 3);
    EXPECT_EQ(pos.cy, 200 + 2 * 3 + 20);
    WinQueryWindowPos(hl::dialogItem(DID_CANCEL), &pos);
    // A control's place counts from the dialog window's lower left corner, so only the border is
    // added: x is 3 + 140 = 143. The title bar lies at the top and y grows upwards, so it does not
    // shift y.
    EXPECT_EQ(pos.x, 3 + 140);
    EXPECT_EQ(pos.y, 3 + 8);
    EXPECT_EQ(pos.cx, 100);
    EXPECT_EQ(pos.cy, 28);
    // The texts are copied out while the dialog exists and compared after it has closed.
    for (USHORT id : {DID_OK, DID_CANCEL, 20, 21, 30, 31, 41}) seen.push_back(hl::itemText(id));
    EXPECT_EQ(hl::focusWindow(), hl::dialogItem(DID_OK)) << "the first tab stop has the focus";
    EXPECT_EQ(hl::zOrder().front(), open->window);
    hl::clickDialogItem(DID_OK);
  });
  EXPECT_EQ(runDialog(), 101u);
  ASSERT_FALSE(record.messages.empty());
  EXPECT_EQ(record.messages.front(), static_cast<ULONG>(WM_INITDLG));
  EXPECT_EQ(seen, (std::vector<std::string>{"OK", "Cancel", "Kind", "One", "Enabled", "Sample", "Name"}));
  EXPECT_EQ(hl::openModalCount(), 0u);
  EXPECT_EQ(hl::focusWindow(), client) << "the focus goes back where it was";
}

// Every control row of every template, in the tests' module and in the
// program's own, comes out as a control of that class, text, style, place
// and id, in template order.
TEST_F(WindowDialogTest, OpenedDialogsMatchTheirTemplatesRowForRow) {
  using platform::core::WindowKind;
  // The class field of a row holds a number cast to a pointer, not the address of a string, so it
  // is compared as an integer and must not be read as text. A value not listed maps to Client,
  // which makes the comparison fail for a control of another kind.
  auto kindOf = [](PCSZ cls) {
    switch (reinterpret_cast<uintptr_t>(cls)) {
      case 0xFFFF0003u:
        return WindowKind::Button;
      case 0xFFFF0005u:
        return WindowKind::Static;
      case 0xFFFF0006u:
        return WindowKind::EntryField;
      case 0xFFFF0020u:
        return WindowKind::SpinButton;
      default:
        return WindowKind::Client;
    }
  };
  for (const platform::ResourceModule* module : {&kModule, &platform::programResources()}) {
    // The dialogs below are opened with module handle 0 and only a resource id, so the module
    // under test has to be installed before they are looked up.
    platform::setProgramResourceModule(module);
    for (size_t d = 0; d < module->dialogCount; ++d) {
      const platform::DialogTemplate& t = module->dialogs[d];
      SCOPED_TRACE(t.resourceId);
      // Nothing in this action closes the dialog. Once the script has run out, the idle user's
      // Escape does, through WinDefDlgProc. The captured references stay valid because WinDlgBox
      // returns only after that.
      hl::schedule([&] {
        auto open = hl::openModal();
        ASSERT_TRUE(open.has_value());
        EXPECT_EQ(open->title, t.title);
        const auto* dlg = platform::core::findWindow(open->window);
        EXPECT_EQ(dlg->style, t.frameStyle);
        EXPECT_EQ(dlg->frameFlags, t.frameFlags);
        EXPECT_EQ(dlg->id, t.frameId);
        // Fatal on purpose: the loop uses the row number as an index into children, and with fewer
        // children it would read past the end.
        ASSERT_EQ(dlg->children.size(), t.itemCount);
        for (size_t i = 0; i < t.itemCount; ++i) {
          const platform::DialogItemTemplate& row = t.items[i];
          SCOPED_TRACE(i + 1);
          const auto* c = platform::core::findWindow(dlg->children[i]);
          ASSERT_NE(c, nullptr);
          EXPECT_EQ(c->kind, kindOf(row.windowClass));
          if (c->kind != WindowKind::SpinButton) {
            // A row may have a null text pointer, which counts as empty text; comparing a string
            // with null directly would be undefined.
            EXPECT_EQ(c->text, row.text ? row.text : "");
          }
          EXPECT_EQ(c->style, row.style);
          EXPECT_EQ(c->id, row.id);
          // Inside the 3-pel dialog border.
          EXPECT_EQ(c->x, 3 + row.x * 2);
          EXPECT_EQ(c->y, 3 + row.y * 2);
          // Sizes are only scaled by two. The 3 pels of border move a control's position but do
          // not change its size.
          EXPECT_EQ(c->cx, row.cx * 2);
          EXPECT_EQ(c->cy, row.cy * 2);
          EXPECT_EQ(c->presParams.size(), row.presParamCount);
        }
      });
      WinDlgBox(HWND_DESKTOP, frame, WinDefDlgProc, 0, t.resourceId, nullptr);
    }
  }
}

TEST_F(WindowDialogTest, BitmapsAndPresentationParametersComeFromTheTemplate) {
  hl::schedule([] {
    using platform::core::findWindow;
    const auto* bitmap = findWindow(hl::dialogItem(600));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->bitmapId, 600);
    EXPECT_TRUE(bitmap->bitmapFound);
    const auto* name = findWindow(hl::dialogItem(41));
    ASSERT_EQ(name->presParams.size(), 1u);
    EXPECT_EQ(name->presParams[0].id, static_cast<ULONG>(PP_FONTNAMESIZE));
    // The length is given because the value includes the terminating null: ten characters plus
    // one. Built from the literal alone, the string would stop at ten and differ.
    EXPECT_EQ(name->presParams[0].value, std::string("10.Courier", 11));
    const auto* address = findWindow(hl::dialogItem(42));
    ASSERT_EQ(address->presParams.size(), 1u);
    EXPECT_EQ(address->presParams[0].value, std::string("\x01\x01\x96\x00", 4)) << "blue, green, red, 0";
  });
  runDialog();
}

// Escape and the system menu's Close are Cancel; Enter presses the default
// button wherever the focus is, unless the focus is on another push button.
TEST_F(WindowDialogTest, KeysAndCloseReachTheProcedureAsTheCommandsAUserMeans) {
  // Each row acts on a fresh dialog, whose focus starts on OK, and names the one command that must
  // reach the procedure.
  struct Row {
    const char* name;
    std::function<void()> act;
    USHORT command;
  };
  const Row rows[] = {
      {"Escape", [] { hl::pressKey(VK_ESC); }, DID_CANCEL},
      {"system menu Close", [] { hl::closeWindow(hl::openModal()->window); }, DID_CANCEL},
      {"Enter on the first tab stop", [] { hl::pressKey(VK_NEWLINE); }, DID_OK},
      {"Enter in the entry field",
       [] {
         // The click only moves the focus into the entry field, so that Enter is pressed away from
         // a push button.
         hl::clickDialogItem(40);
         hl::pressKey(VK_NEWLINE);
       },
       DID_OK},
      {"keypad Enter on a check box",
       [] {
         hl::clickDialogItem(30);
         hl::pressKey(VK_ENTER);
       },
       DID_OK},
      {"Enter on Cancel",
       [] {
         // One Tab moves the focus from OK to Cancel. As that is a push button, Enter presses it
         // and not the default button.
         hl::pressKey(VK_TAB);
         hl::pressKey(VK_NEWLINE);
       },
       DID_CANCEL},
      {"Space on OK", [] { hl::pressKey(VK_SPACE); }, DID_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Assigning to the member keeps dialogRecord pointing at it while dropping the messages and
    // commands of the row before.
    record = DialogRecord{};
    hl::schedule(row.act);
    // For example, Escape sends DID_CANCEL (2), and the recording procedure turns it into 102.
    EXPECT_EQ(runDialog(), 100u + row.command);
    EXPECT_EQ(record.commands, (std::vector<USHORT>{row.command}));
  }
}

// With no procedure of the program's own, the result is the bare command id, without the 100 that
// RecordingDlgProc adds. The last row does nothing and relies on the idle user's Escape.
TEST_F(WindowDialogTest, DefaultDialogProcedureAloneClosesTheDialog) {
  struct Row {
    const char* name;
    std::function<void()> act;
    ULONG result;
  };
  const Row rows[] = {
      {"OK", [] { hl::clickDialogItem(DID_OK); }, DID_OK},
      {"Enter", [] { hl::pressKey(VK_NEWLINE); }, DID_OK},
      {"Escape", [] { hl::pressKey(VK_ESC); }, DID_CANCEL},
      {"Close", [] { hl::closeWindow(hl::openModal()->window); }, DID_CANCEL},
      {"nobody left", [] {}, DID_CANCEL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    hl::schedule(row.act);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client, WinDefDlgProc, 0, 10, nullptr), row.result);
  }
}

TEST_F(WindowDialogTest, ADialogThatIgnoresCommandsIsStillEndedWhenTheScriptRunsOut) {
  record.dismissOnCommand = false;
  hl::schedule([] { hl::clickDialogItem(77); });  // no such control
  // The result is plain DID_CANCEL and not 102: the procedure swallowed the Escape command without
  // dismissing, so the headless loop had to end the dialog itself.
  EXPECT_EQ(runDialog(), static_cast<ULONG>(DID_CANCEL));
  EXPECT_EQ(record.commands, (std::vector<USHORT>{DID_CANCEL})) << "the user pressed Escape first";
}

TEST_F(WindowDialogTest, MainWindowKeepsGettingTimersSendsAndPaintWhileADialogIsOpen) {
  WinStartTimer(hab, client, 2, 1000);
  const ULONG kApplyFloat = 3;
  size_t timersWhileOpen = 0, paintsWhileOpen = 0;
  bool appliedBeforeReturn = false;
  // The work is split into three actions so that the dialog's loop turns between them. Timer and
  // paint messages caused by one action can only be counted in the next.
  hl::schedule([] { hl::advanceClock(3000); });
  hl::schedule([&] {
    // A 1000 ms timer over 3000 ms of clock gives three ticks.
    timersWhileOpen = receivedOf(WM_TIMER, client).size();
    WinInvalidateRect(client, nullptr, FALSE);
  });
  hl::schedule([&] {
    paintsWhileOpen = receivedOf(WM_PAINT, client).size();
    // A send is synchronous, so the client must have the message by the next line, with the dialog
    // still open. It is sent to the frame but looked for at the client, so this also checks that
    // the frame passes it on.
    WinSendMsg(frame, kApplyFloat, MPVOID, MPVOID);
    appliedBeforeReturn = receivedOf(kApplyFloat, client).size() == 1;
    hl::clickDialogItem(DID_OK);
  });
  runDialog();
  EXPECT_EQ(timersWhileOpen, 3u);
  EXPECT_EQ(paintsWhileOpen, 1u);
  EXPECT_TRUE(appliedBeforeReturn);
}

TEST_F(WindowDialogTest, AModalWindowStaysAboveItsOwnersFrameWhenTheFrameIsRaised) {
  ULONG flags = FCF_TITLEBAR;
  HWND otherClient = 0;
  HWND other =
      WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kClassName, "Other", 0, 0, 1, &otherClient);
  // Lives outside the table because the row's lambda captures it by reference and runs later.
  FILEDLG fd{};
  const struct {
    const char* name;
    std::function<void()> open;
  } rows[] = {
      {"dialog owned by the frame",
       [&] { WinDlgBox(HWND_DESKTOP, frame, RecordingDlgProc, 0, 10, nullptr); }},
      {"dialog owned by the client",
       [&] { WinDlgBox(HWND_DESKTOP, client, RecordingDlgProc, 0, 10, nullptr); }},
      {"file dialog owned by the frame",
       [&] {
         fd = FILEDLG{};
         fd.cbSize = FILEDLG_CB;
         WinFileDlg(HWND_DESKTOP, frame, &fd);
       }},
      {"message box owned by the frame",
       [&] { WinMessageBox(HWND_DESKTOP, frame, "Text", "Caption", 0, MB_OK); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The other window starts each row on top, so the frame's raise has a visible effect. With
    // SWP_ZORDER alone, the zeros for position and size are ignored.
    WinSetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    std::vector<HWND> raised, order;
    hl::schedule([&] {
      // The float timer's raise, while the modal window is open.
      WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
      // Expected order from front to back. It is put together here because the modal window's
      // handle is known only while the window is open.
      raised = {hl::openModal()->window, frame, other};
      order = hl::zOrder();
      // Escape ends all of these kinds, including the message box with only an OK button.
      hl::pressKey(VK_ESC);
    });
    row.open();
    EXPECT_EQ(order, raised);
    EXPECT_EQ(hl::openModalCount(), 0u);
  }
}

TEST_F(WindowDialogTest, TheOwnerTakesNoInputWhileItsDialogIsOpen) {
  hl::schedule([&] {
    hl::chooseMenuItem(101, frame);
    hl::click(client);
  });
  // A separate action, so that the click on the client has been handled before the focus is
  // examined.
  hl::schedule([&] { EXPECT_NE(platform::core::topLevelOf(hl::focusWindow()), frame); });
  runDialog();
  // Drains the queue first, so the empty list below means the input was refused and not merely
  // held back until the dialog closed.
  hl::runUntilIdle();
  EXPECT_TRUE(receivedOf(WM_COMMAND, client).empty());
  EXPECT_TRUE(WinIsWindowEnabled(frame));
  // The same menu choice now works, which shows that the earlier silence came from the open dialog
  // and not from a wrong id.
  ASSERT_TRUE(hl::chooseMenuItem(101, frame));
  hl::runUntilIdle();
  EXPECT_EQ(receivedOf(WM_COMMAND, client).size(), 1u);
}

TEST_F(WindowDialogTest, RadioButtonsOfAGroupClearEachOtherAndTheCheckBoxToggles) {
  hl::schedule([] {
    // Sets two radio buttons of one group at once, a state clicks cannot produce. The click on 22
    // below then has to clear both neighbours.
    WinSendDlgItemMsg(hl::openModal()->window, 21, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    WinSendDlgItemMsg(hl::openModal()->window, 23, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    EXPECT_TRUE(hl::isChecked(21) && hl::isChecked(23)) << "setting a check clears nothing";
    hl::clickDialogItem(22);
    hl::clickDialogItem(30);
  });
  hl::schedule([] {
    EXPECT_FALSE(hl::isChecked(21));
    EXPECT_TRUE(hl::isChecked(22));
    EXPECT_FALSE(hl::isChecked(23));
    EXPECT_TRUE(hl::isChecked(30)) << "the check box is not in the radio group";
    HWND dlg = hl::openModal()->window;
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dlg, 22, BM_QUERYCHECK, MPVOID, MPVOID)), 1u);
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dlg, 21, BM_QUERYCHECK, MPVOID, MPVOID)), 0u);
    // Second clicks tell the two kinds apart: the check box goes back to clear, while the radio
    // button stays set.
    hl::clickDialogItem(30);
    hl::clickDialogItem(22);
  });
  hl::schedule([] {
    EXPECT_FALSE(hl::isChecked(30));
    EXPECT_TRUE(hl::isChecked(22)) << "choosing the chosen one keeps it";
  });
  runDialog();
}

TEST_F(WindowDialogTest, TwoStateButtonsAnswerOnlyClearOrSet) {
  // The Options dialog stores the check box's answer as it is; a stray
  // state from a settings file must come back as the 0 or 1 the box shows.
  const struct {
    USHORT state;
    ULONG answer;
  } rows[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {0xFFFF, 1}};
  hl::schedule([&] {
    HWND dlg = hl::openModal()->window;
    for (const auto& row : rows) {
      SCOPED_TRACE(row.state);
      for (USHORT id : {USHORT(30), USHORT(21)}) {
        SCOPED_TRACE(id == 30 ? "check box" : "radio button");
        // Any nonzero state must be stored as 1; a state of 2, for example, is answered as 1 and
        // drawn as checked.
        WinSendDlgItemMsg(dlg, id, BM_SETCHECK, MPFROMSHORT(row.state), MPVOID);
        EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, MPVOID, MPVOID)), row.answer);
        EXPECT_EQ(hl::isChecked(id), row.answer == 1);
      }
    }
    // Starts from a stray 2, so the click must treat it as set and end at 0, which the next action
    // verifies.
    WinSendDlgItemMsg(dlg, 30, BM_SETCHECK, MPFROMSHORT(2), MPVOID);
    hl::clickDialogItem(30);
  });
  hl::schedule([] {
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(hl::openModal()->window, 30, BM_QUERYCHECK, MPVOID, MPVOID)), 0u)
        << "a click clears a set box";
  });
  runDialog();
}

TEST_F(WindowDialogTest, SpinButtonKeepsItsLimitsAndAnswersTheValueQueryWithA32BitValue) {
  hl::schedule([] {
    HWND spin = hl::dialogItem(31);
    EXPECT_EQ(hl::itemText(31), "Sample");
    // The upper limit comes first and the lower second, so the range is 0 to 60.
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(60), MPFROMLONG(0));
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(30), MPVOID);
    EXPECT_EQ(hl::itemText(31), "30");
    EXPECT_EQ(hl::spinValue(31), 30);
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(90), MPVOID);
    EXPECT_EQ(hl::spinValue(31), 60) << "outside the limits: the nearest limit";

    struct Row {
      const char* typed;
      BOOL valid;
      LONG value;
    };
    // The order of the rows matters, because refused text leaves the last valid value in place:
    // "61" still answers 45 from the row before, and empty text still answers 0. The last row
    // leaves 60 for the arrow checks.
    const Row rows[] = {
        {"45", TRUE, 45}, {"61", FALSE, 45}, {"0", TRUE, 0}, {"", FALSE, 0}, {"60", TRUE, 60}};
    for (const Row& row : rows) {
      SCOPED_TRACE(row.typed);
      std::string current = hl::itemText(31);
      hl::click(spin);
      // One backspace for each character shown empties the field, so the typed text replaces the
      // old value and is not appended to it.
      for (size_t i = 0; i < current.size(); ++i) hl::pressKey(VK_BACKSPACE);
      hl::typeText(row.typed);
      hl::runUntilIdle();
      // The answer goes into the middle element; the ones on either side are guards that show a
      // write of the wrong size or place.
      LONG out[3] = {-7, -7, -7};
      BOOL valid = LONGFROMMR(
          WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&out[1]), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID)));
      EXPECT_EQ(valid, row.valid);
      EXPECT_EQ(out[1], row.value);
      EXPECT_EQ(out[0], -7);
      EXPECT_EQ(out[2], -7) << "buffer size 0 writes one 32-bit value";
    }
    // The arrows stop at the limits.
    hl::pressKey(VK_UP);
    hl::runUntilIdle();
    EXPECT_EQ(hl::spinValue(31), 60);
    hl::pressKey(VK_DOWN);
    hl::runUntilIdle();
    EXPECT_EQ(hl::spinValue(31), 59);
    // Back to 60, so the rejected letter below is tested against a known text.
    hl::pressKey(VK_UP);
    hl::runUntilIdle();
    hl::typeText("x");
    hl::runUntilIdle();
    EXPECT_EQ(hl::itemText(31), "60") << "a numeric spin button takes digits only";
  });
  runDialog();
}

TEST_F(WindowDialogTest, EntryFieldWithoutControlDataTakesAFullPath) {
  // One slash and 258 letters make 259 characters, the longest path that fits CCHMAXPATH (260)
  // with its terminating null.
  std::string path = "/" + std::string(258, 'd');
  hl::schedule([&] {
    hl::clickDialogItem(40);
    hl::typeText(path + "tail");
  });
  std::string typed;
  hl::schedule([&] { typed = hl::itemText(40); });
  runDialog();
  // Only the first 259 characters are compared, so the test does not settle whether the "tail"
  // beyond them is kept.
  EXPECT_EQ(typed.substr(0, 259), path);
}

// Covers an unknown dialog id, a null procedure and an unknown module handle. No action is
// scheduled, since none of these calls should start a loop.
TEST_F(WindowDialogTest, MissingTemplateOrProcedureGivesDidError) {
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame, RecordingDlgProc, 0, 999, nullptr), static_cast<ULONG>(DID_ERROR));
  // Read straight after the call it belongs to, before the next failing call can replace it.
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_RESOURCE_NOT_FOUND));
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame, nullptr, 0, 10, nullptr), static_cast<ULONG>(DID_ERROR));
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame, RecordingDlgProc, 7, 10, nullptr), static_cast<ULONG>(DID_ERROR));
  EXPECT_TRUE(record.messages.empty());
}

TEST_F(WindowDialogTest, MessageBoxRunsANestedLoopAndTakesTheDefaultButtonWhenNobodyAnswers) {
  WinStartTimer(hab, client, 2, 1000);
  struct Row {
    const char* name;
    ULONG style;
    std::function<void()> act;
    ULONG answer;
  };
  const Row rows[] = {
      {"OK box, nobody", MB_OK | MB_ERROR, [] {}, MBID_OK},
      {"Yes/No, second default", MB_YESNO | MB_DEFBUTTON2, [] {}, MBID_NO},
      {"Yes/No answered Yes", MB_YESNO, [] { hl::answerMessageBox(MBID_YES); }, MBID_YES},
      {"OK/Cancel, Escape", MB_OKCANCEL, [] { hl::pressKey(VK_ESC); }, MBID_CANCEL},
      {"OK box, Escape", MB_OK, [] { hl::pressKey(VK_ESC); }, MBID_OK},
      {"Enter box, Enter", MB_ENTER, [] { hl::pressKey(VK_NEWLINE); }, MBID_ENTER},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The log of shown boxes and the received messages outlive a row, so both are emptied for the
    // counts below to concern this row's box alone.
    platform::forgetShownMessageBoxes();
    received().clear();
    // Two seconds on a 1000 ms timer give the two ticks counted after the box has closed.
    hl::schedule([] { hl::advanceClock(2000); });
    hl::schedule([] {
      ASSERT_TRUE(hl::openModal().has_value());
      EXPECT_EQ(hl::openModal()->kind, hl::ModalKind::MessageBox);
      EXPECT_EQ(hl::openModal()->title, "Caption");
    });
    hl::schedule(row.act);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Text", "Caption", 7, row.style), row.answer);
    ASSERT_EQ(platform::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::shownMessageBoxes()[0].text, "Text");
    EXPECT_EQ(platform::shownMessageBoxes()[0].style, row.style);
    EXPECT_EQ(receivedOf(WM_TIMER, client).size(), 2u) << "the main window's timer kept ticking";
    EXPECT_EQ(hl::openModalCount(), 0u);
  }
}

TEST_F(WindowDialogTest, FileDialogIsAnsweredByTheUserOrTheQueuedAnswerOrCancel) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  struct Row {
    const char* name;
    std::function<void()> act;
    // Used only when the scripted user leaves the dialog unanswered; with nothing queued the
    // dialog is cancelled.
    std::vector<platform::FileDialogAnswer> queued;
    // Whether WinFileDlg returned a window handle. A cancelled dialog still counts as run; in the
    // failing row lReturn keeps its zero and the file name stays as passed in.
    bool ran;
    LONG lReturn;
    std::string fullFile;
  };
  const Row rows[] = {
      {"typed and OK", [] { hl::answerFileDialog("/tmp/x/PICK.QP"); }, {}, true, DID_OK, "/tmp/x/PICK.QP"},
      {"a bare name is qualified",
       [] { hl::answerFileDialog("PICK.QP"); },
       {},
       true,
       DID_OK,
       std::string(cwd) + "/PICK.QP"},
      {"Cancel", [] { hl::cancelFileDialog(); }, {}, true, DID_CANCEL, "*.QP"},
      {"Escape", [] { hl::pressKey(VK_ESC); }, {}, true, DID_CANCEL, "*.QP"},
      {"nobody, queued answer", [] {}, {{true, true, "/q/A.QP"}}, true, DID_OK, "/q/A.QP"},
      {"nobody, nothing queued", [] {}, {}, true, DID_CANCEL, "*.QP"},
      {"fails to run", [] {}, {{false, false, ""}}, false, 0, "*.QP"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform::forgetShownFileDialogs();
    platform::forgetFileDialogAnswers();
    for (const auto& a : row.queued) platform::queueFileDialogAnswer(a);
    hl::schedule(row.act);
    FILEDLG fd{};
    fd.cbSize = FILEDLG_CB;
    fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    std::strcpy(fd.szFullFile, "*.QP");
    HWND result = WinFileDlg(HWND_DESKTOP, frame, &fd);
    EXPECT_EQ(result != 0, row.ran);
    EXPECT_EQ(fd.lReturn, row.lReturn);
    EXPECT_EQ(std::string(fd.szFullFile), row.fullFile);
    ASSERT_EQ(platform::shownFileDialogs().size(), 1u);
    // The record keeps the name the dialog was opened with, even when the answer has since
    // overwritten szFullFile.
    EXPECT_EQ(platform::shownFileDialogs()[0].initialFullFile, "*.QP");
    while (hl::scriptLength()) hl::runUntilIdle();  // a row whose dialog never opened
  }
}

TEST_F(WindowDialogTest, BeepsAreRecordedAndOddFrequenciesRefused) {
  EXPECT_EQ(DosBeep(100, 100), static_cast<APIRET>(NO_ERROR));
  // The lowest frequency DosBeep accepts is 37 Hz, so 5 is refused, and a refused beep is not
  // recorded.
  EXPECT_EQ(DosBeep(5, 100), static_cast<APIRET>(ERROR_INVALID_FREQUENCY));
  ASSERT_EQ(hl::beeps().size(), 1u);
  EXPECT_EQ(hl::beeps()[0].frequency, 100u);
  EXPECT_EQ(hl::beeps()[0].duration, 100u);
}

// Boxes the script does not expect take their default answer and leave the
// script's actions for the loop they were meant for.
TEST_F(WindowDialogTest, ActionsThatWaitLetUnexpectedBoxesCloseByThemselves) {
  // One menu command opens two modal windows in turn: first a message box the script knows nothing
  // of, then the dialog the script is waiting for.
  reaction() = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT&) {
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 101) {
      WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "File not found", "Warning", 0, MB_OK);
      runDialog();
    }
    return false;
  };
  hl::schedule([] { hl::chooseMenuItem(101); });
  // Waits for the dialog of template 10, so it is not spent in the message box, which closes with
  // its default answer.
  hl::scheduleInModal(10, [] { hl::clickDialogItem(22); });
  bool chosen = false;
  hl::scheduleInModal(10, [&] {
    chosen = hl::isChecked(22);
    hl::clickDialogItem(DID_OK);
  });
  bool mainLoopReached = false;
  // Held back until no modal window is open, so it runs only after the command handler has
  // returned to the main loop.
  hl::scheduleOutsideModals([&] { mainLoopReached = true; });
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  EXPECT_EQ(platform::shownMessageBoxes().size(), 1u);
  EXPECT_TRUE(chosen);
  // Choosing radio button 22 adds nothing here; only the press on OK arrives as a command.
  EXPECT_EQ(record.commands, (std::vector<USHORT>{DID_OK}));
  EXPECT_TRUE(mainLoopReached);
  EXPECT_EQ(hl::scriptLength(), 0u);
}

// A whole run as the program makes it: the loop of WinGetMsg ends by itself
// when the scripted user has done everything.
TEST_F(WindowDialogTest, AScriptedRunEndsItsMessageLoopWhenTheScriptIsDone) {
  reaction() = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT&) {
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 101) runDialog();
    return false;
  };
  // The main loop runs this first action, which opens the dialog. The next two then run in the
  // dialog's nested loop, before the handler returns.
  hl::schedule([] { hl::chooseMenuItem(101); });
  hl::schedule([] { hl::clickDialogItem(23); });
  bool checkedInside = false;
  hl::schedule([&] { checkedInside = hl::isChecked(23); });
  QMSG q;
  int loops = 0;
  while (WinGetMsg(hab, &q, 0, 0, 0)) {
    WinDispatchMsg(hab, &q);
    // A cap on the rounds, so a loop that does not end by itself fails the test instead of hanging
    // it.
    ASSERT_LT(++loops, 1000);
  }
  EXPECT_TRUE(checkedInside);
  EXPECT_EQ(record.commands, (std::vector<USHORT>{DID_CANCEL})) << "the idle user closed the dialog";
}

}  // namespace
