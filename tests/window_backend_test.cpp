// What a backend learns from the window core and what it can report back,
// seen through a recording backend: windows made and shown with all a
// backend needs at creation, invalidation and painting with resolved
// colours, input that runs the program's code only after the backend's
// callback has returned, menus in menu mode, file dialogs and help viewers
// of the backend's own, message boxes and raising.
#include <cstring>
#include <string>

#include "platform/api/pm_file_dialog.h"
#include "platform/window/window_core.h"
#include "platform/window/window_input.h"
#include "platform/window/window_view.h"
#include "tests/recording_backend.h"
#include "tests/window_test_support.h"

namespace {

using namespace window_test;
namespace hl = platform::headless;
using platform::WindowChange;

// The painting test expects this 24-bit RGB value where the program passed SYSCLR_WINDOW, so it
// shows that a backend receives a resolved colour and not a system colour index.
constexpr platform::RgbColor kWhite = 0xFFFFFF;

// At namespace scope because InitHidingDlgProc is a plain function and has no fixture to write to.
// SetUp empties both vectors, so nothing carries over from one test to the next.
std::vector<ULONG> dialogMessages;
std::vector<USHORT> dialogCommands;

// Hides the check box and adds a static while the dialog is still hidden.
MRESULT InitHidingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Recorded before any handling, so a message is counted even if its handling sends further
  // messages to the same dialog.
  dialogMessages.push_back(msg);
  if (msg == WM_INITDLG) {
    // Control 30 is visible in the template, so hiding it here gives the test a control with two
    // visibility reports, true and then false.
    WinShowWindow(WinWindowFromID(hwnd, 30), FALSE);
    WinCreateWindow(hwnd, WC_STATIC, "Late", WS_VISIBLE | SS_TEXT, 0, 0, 10, 10, hwnd, HWND_BOTTOM, 77,
                    nullptr, nullptr);
  }
  // Only noted here. The message still goes on to WinDefDlgProc, which ends the dialog with the
  // command's id as its result.
  if (msg == WM_COMMAND) dialogCommands.push_back(SHORT1FROMMP(mp1));
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Gives each test an active main window whose start-up traffic is already over. Both records, the
// messages the program received and the calls the backend received, are empty when a test begins,
// so exact counts such as one Fill or two Active calls cover the test's own actions alone.
class WindowBackendTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dialogMessages.clear();
    dialogCommands.clear();
    frame = createMainWindow(&client);
    // Must come before the two clears: creation leaves messages and painting pending, and if they
    // ran later they would be counted as the test's own.
    hl::runUntilIdle();
    received().clear();
    backend.calls.clear();
  }

  RecordingBackend backend;
  HWND frame = 0;
  HWND client = 0;
};

TEST_F(WindowBackendTest, ATemplateDialogReportsEachControlWithItsOwnerAndItsShowing) {
  HWND dialog = 0;
  // WinDlgBox does not return until the dialog has ended, so the handle has to be fetched by an
  // action that runs while the dialog is open. Later checks use the recorded calls, since the
  // window itself is gone by then.
  hl::schedule([&] { dialog = hl::openModal()->window; });
  WinDlgBox(HWND_DESKTOP, frame, InitHidingDlgProc, 0, 10, nullptr);
  ASSERT_NE(dialog, 0u);

  auto created = backend.of(Call::Created);
  ASSERT_FALSE(created.empty());
  EXPECT_EQ(created[0].hwnd, dialog) << "the dialog before its controls";
  EXPECT_TRUE(created[0].isDialog) << "the dialog flag at creation";
  EXPECT_EQ(created[0].owner, frame) << "the owner at creation";
  std::vector<USHORT> ids;
  // Starts at 1 because entry 0 is the dialog itself, checked above. The ids are gathered in
  // creation order, so the comparison below covers order as well as completeness.
  for (size_t i = 1; i < created.size(); ++i) {
    SCOPED_TRACE(created[i].id);
    EXPECT_EQ(created[i].parent, dialog);
    EXPECT_EQ(created[i].owner, dialog);
    ids.push_back(created[i].id);
  }
  std::vector<USHORT> expected;
  for (const auto& item : kDialogItems) expected.push_back(item.id);
  expected.push_back(77);
  EXPECT_EQ(ids, expected) << "every control, in template order, and the one made in WM_INITDLG";

  struct Row {
    USHORT id;
    std::vector<bool> shownAs;  // the control's own flag at each visibility report
  };
  // Control 30 is reported first as the template made it and then as WM_INITDLG hid it, hence
  // {true, false}. Window 77 is created visible in WM_INITDLG and has a single report.
  const Row rows[] = {{DID_OK, {true}}, {40, {true}}, {30, {true, false}}, {77, {true}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    std::vector<bool> seen;
    // Matched by parent and id, as the test holds no control handles. A control's own flag and its
    // effective visibility are separate: ownVisible can be true while shown is false because the
    // dialog above it is hidden.
    for (const Recorded& r : backend.changes(WindowChange::Visibility))
      if (r.parent == dialog && r.id == row.id) {
        seen.push_back(r.ownVisible);
        EXPECT_FALSE(r.shown) << "reported while the dialog was still hidden";
      }
    EXPECT_EQ(seen, row.shownAs);
  }
  auto dialogShown = backend.changes(WindowChange::Visibility, dialog);
  ASSERT_FALSE(dialogShown.empty());
  EXPECT_TRUE(dialogShown[0].ownVisible);

  // Shown, the dialog is invalidated and paints its background through the
  // backend, with the colour resolved.
  auto invalidated = backend.of(Call::Invalidated, dialog);
  ASSERT_FALSE(invalidated.empty());
  // The template's 480 pels across, with the 3-pel border either side.
  EXPECT_EQ(invalidated[0].rect.xRight, 480 + 2 * 3);
  auto fills = backend.of(Call::Fill, dialog);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].rect.xRight, 480 + 2 * 3);
  EXPECT_EQ(fills[0].color, platform::view::systemColor(platform::core::kSysColorDialogBackground));
}

// The backend's callback (here a scripted action, which runs inside the
// backend's wait) only posts the click: the dialog hears of it once the
// callback has returned.
TEST_F(WindowBackendTest, AClickRunsTheProgramsCodeOnlyAfterTheCallbackReturns) {
  size_t messagesInCallback = 0;
  hl::schedule([&] {
    // The dialog has already received messages such as WM_INITDLG by now, so the growth during the
    // click is measured and not the total. It must be 0, with the command turning up only after
    // the action has ended.
    size_t before = dialogMessages.size();
    ASSERT_TRUE(hl::clickDialogItem(DID_CANCEL));
    messagesInCallback = dialogMessages.size() - before;
    EXPECT_TRUE(dialogCommands.empty());
  });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame, InitHidingDlgProc, 0, 10, nullptr),
            static_cast<ULONG>(DID_CANCEL));
  EXPECT_EQ(messagesInCallback, 0u);
  EXPECT_EQ(dialogCommands, std::vector<USHORT>{DID_CANCEL});
}

// Follows one invalidation through a clipped paint to the fill the backend sees, then checks that
// the paint used up the pending request and that drawing stops once painting is over.
TEST_F(WindowBackendTest, InvalidatingAndPaintingReachTheBackendClippedWithColoursResolved) {
  ASSERT_TRUE(WinInvalidateRect(client, nullptr, FALSE));
  ASSERT_EQ(backend.of(Call::Invalidated, client).size(), 1u);
  // The backend paints from its own drawing: WM_PAINT at once, clipped.
  platform::paintWindowNow(client, RECTL{0, 0, 10, 5});
  // No loop has run since the invalidation, so this single WM_PAINT comes from paintWindowNow
  // itself.
  ASSERT_EQ(receivedOf(WM_PAINT, client).size(), 1u);
  auto fills = backend.of(Call::Fill, client);
  ASSERT_EQ(fills.size(), 1u);
  // The recorded rectangle ends at 10 across and 5 up, the clip passed in, whatever larger area
  // the window procedure filled.
  EXPECT_EQ(fills[0].rect.xRight, 10);
  EXPECT_EQ(fills[0].rect.yTop, 5);
  EXPECT_EQ(fills[0].color, kWhite) << "SYSCLR_WINDOW";
  hl::runUntilIdle();
  // The count stays at 1 although WinInvalidateRect had marked the whole client and just a 10 by 5
  // part was painted: the immediate paint settles the entire pending request.
  EXPECT_EQ(receivedOf(WM_PAINT, client).size(), 1u) << "painted now, so not offered again";
  // The call still reports success outside painting, but nothing reaches the backend, so the
  // number of fills remains 1.
  EXPECT_TRUE(WinFillRect(client, &fills[0].rect, SYSCLR_WINDOW));
  EXPECT_EQ(backend.of(Call::Fill, client).size(), 1u) << "no drawing outside painting";
}

TEST_F(WindowBackendTest, InputFromTheDesktopArrivesAsThePlatformsMessages) {
  HWND spin = WinCreateWindow(client, WC_SPINBUTTON, "", WS_VISIBLE, 0, 0, 40, 12, client, HWND_TOP, 31,
                              nullptr, nullptr);
  std::vector<std::string> texts;
  // For these two messages mp1 is a pointer to a string, so the text is copied out while the
  // message is being handled and is compared after the loop below.
  reaction() = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT&) {
    if (msg == platform::core::WMP_INSERTTEXT || msg == platform::core::WMP_PASTE)
      texts.push_back(*static_cast<const std::string*>(PVOIDFROMMP(mp1)));
    return false;
  };
  // The spin button's own procedure is watched in passing.
  static std::vector<std::pair<ULONG, ULONG>> spinArrows;
  spinArrows.clear();
  // A lambda can become a window procedure only if it captures nothing, which is why spinArrows is
  // static and cleared by hand. The message is passed on to the real procedure, so the spin button
  // keeps its normal behaviour, including taking the focus.
  platform::core::findWindow(spin)->proc = [](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
    if (msg == platform::core::WMP_SPINARROW) spinArrows.push_back({LONGFROMMP(mp1), LONGFROMMP(mp2)});
    return platform::core::SpinButtonWindowProc(h, msg, mp1, mp2);
  };
  // inputText names no window and relies on the focus, and the "frame moved" row finds the frame
  // as the parent of the focus window. The focus change sends messages of its own, so the record
  // is cleared after it.
  WinSetFocus(HWND_DESKTOP, client);
  received().clear();

  struct Row {
    const char* name;
    void (*act)(HWND client, HWND spin);
    ULONG msg;
    // The expected position, with x in the low 16 bits and y in the high 16: a press at (5, 6)
    // gives 0x00060005. Zero means that mp1 is not compared, as for the text rows, where it is a
    // pointer.
    ULONG mp1;
  };
  const Row rows[] = {
      {"button 1 down", [](HWND c, HWND) { platform::inputMouseButton(c, 1, true, 5, 6, 1); }, WM_BUTTON1DOWN,
       0x00060005},
      {"button 2 up", [](HWND c, HWND) { platform::inputMouseButton(c, 2, false, 7, 8, 1); }, WM_BUTTON2UP,
       0x00080007},
      {"double click", [](HWND c, HWND) { platform::inputMouseButton(c, 1, true, 1, 2, 2); },
       WM_BUTTON1DBLCLK, 0x00020001},
      {"pointer moved", [](HWND c, HWND) { platform::inputMouseMove(c, 3, 4); }, WM_MOUSEMOVE, 0x00040003},
      {"typed text", [](HWND, HWND) { platform::inputText("\xC3\xA9\xE2\x82\xAC"); },
       platform::core::WMP_INSERTTEXT, 0},
      {"pasted text", [](HWND c, HWND) { platform::inputPaste(c, "pasted"); }, platform::core::WMP_PASTE, 0},
      {"frame moved",
       [](HWND, HWND) { platform::inputWindowMoved(WinQueryWindow(WinQueryFocus(0), QW_PARENT), 300, 310); },
       WM_MOVE, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    received().clear();
    row.act(client, spin);
    // Checked between the input call and the loop: the call has to queue its input and return
    // without running a window procedure.
    EXPECT_TRUE(received().empty()) << "nothing runs until a loop takes the input";
    hl::runUntilIdle();
    auto got = receivedOf(row.msg, client);
    ASSERT_EQ(got.size(), 1u);
    if (row.mp1) {
      EXPECT_EQ(got[0].mp1, row.mp1);
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"\xC3\xA9\xE2\x82\xAC", "pasted"}));
  SWP pos;
  // The last row moved the frame to (300, 310). The client was told by WM_MOVE, and the position
  // stored for the frame must agree.
  WinQueryWindowPos(frame, &pos);
  EXPECT_EQ(pos.x, 300);
  EXPECT_EQ(pos.y, 310);

  // Sized by the window manager: the client is laid out again and told.
  received().clear();
  platform::inputWindowResized(frame, 500, 120);
  hl::runUntilIdle();
  auto sizes = receivedOf(WM_SIZE, client);
  ASSERT_EQ(sizes.size(), 1u);
  RECTL interior = platform::view::frameInterior(frame);
  // WM_SIZE carries the new width in the low 16 bits of mp2 and the height in the high 16. The
  // values are those of the frame's interior, not the 500 by 120 given for the whole frame.
  EXPECT_EQ(sizes[0].mp2, static_cast<ULONG>((interior.xRight - interior.xLeft) |
                                             ((interior.yTop - interior.yBottom) << 16)));

  // The spin button's arrows reach it, and a press gives it the focus.
  platform::inputSpinArrow(spin, true, true);
  platform::inputSpinArrow(spin, true, false);
  hl::runUntilIdle();
  // The first number of each pair is the direction and the second tells press from release, so
  // pressing and releasing the up arrow gives {1, 1} and {1, 0}.
  EXPECT_EQ(spinArrows, (std::vector<std::pair<ULONG, ULONG>>{{1, 1}, {1, 0}}));
  EXPECT_EQ(hl::focusWindow(), spin);

  // Input for a window that a disabled frame holds is dropped.
  WinEnableWindow(frame, FALSE);
  received().clear();
  platform::inputMouseButton(client, 1, true, 1, 1, 1);
  hl::runUntilIdle();
  EXPECT_TRUE(receivedOf(WM_BUTTON1DOWN).empty());
}

TEST_F(WindowBackendTest, TheWindowManagerActivatesAndDeactivates) {
  // The deactivation below is a real change only if the frame starts out active.
  ASSERT_EQ(hl::activeWindow(), frame);
  platform::inputActivate(frame, false);
  hl::runUntilIdle();
  EXPECT_EQ(hl::activeWindow(), 0u);
  EXPECT_EQ(hl::focusWindow(), 0u);
  ASSERT_FALSE(receivedOf(WM_SETFOCUS, client).empty());
  // In WM_SETFOCUS, mp2 tells whether the window gains or loses the focus; FALSE as the latest
  // value means that the client was told of the loss.
  EXPECT_EQ(receivedOf(WM_SETFOCUS, client).back().mp2, FALSE);
  platform::inputActivate(frame, true);
  hl::runUntilIdle();
  EXPECT_EQ(hl::activeWindow(), frame);
  EXPECT_EQ(hl::focusWindow(), client) << "the focus comes back where it was";
  auto active = backend.of(Call::Active);
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[0].hwnd, 0u);
  EXPECT_EQ(active[1].hwnd, frame);
}

// Item 351 lies in submenu 350, which lies in submenu 300 of the menu bar. The test walks in to
// the deepest level, back out by one, and then leaves the menu.
TEST_F(WindowBackendTest, MenuModeSendsInitMenuAndMenuSelectAndShowsWhatIsHighlighted) {
  std::vector<std::pair<ULONG, ULONG>> menuMessages;
  reaction() = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT&) {
    if (msg == WM_INITMENU || msg == WM_MENUSELECT) menuMessages.push_back({msg, LONGFROMMP(mp1)});
    return false;
  };
  ASSERT_TRUE(hl::highlightMenuItem(351));
  EXPECT_TRUE(menuMessages.empty()) << "posted like any input";
  hl::runUntilIdle();
  // Menus are initialised from the outside in, and the selection follows once they are all open,
  // so the program can adjust a submenu before an item in it is highlighted.
  EXPECT_EQ(menuMessages,
            (std::vector<std::pair<ULONG, ULONG>>{
                {WM_INITMENU, FID_MENU}, {WM_INITMENU, 300}, {WM_INITMENU, 350}, {WM_MENUSELECT, 351}}));
  platform::view::MenuMode mode = platform::view::menuMode();
  EXPECT_EQ(mode.frame, frame);
  EXPECT_EQ(mode.openSubmenus, (std::vector<USHORT>{300, 350}));
  EXPECT_EQ(mode.highlighted, 351);
  HWND menu = WinWindowFromID(frame, FID_MENU);
  EXPECT_FALSE(backend.changes(WindowChange::Menu, menu).empty());

  menuMessages.clear();
  // Item 301 is in submenu 300 itself, so 350 closes and 300 stays open. That leaves one
  // WM_MENUSELECT and no second WM_INITMENU.
  hl::highlightMenuItem(301);
  hl::runUntilIdle();
  EXPECT_EQ(menuMessages, (std::vector<std::pair<ULONG, ULONG>>{{WM_MENUSELECT, 301}}))
      << "the submenu was open already";
  EXPECT_EQ(platform::view::menuMode().openSubmenus, std::vector<USHORT>{300});
  hl::pressKey(VK_ESC);  // closes the submenu
  hl::pressKey(VK_ESC);  // leaves menu mode
  hl::runUntilIdle();
  EXPECT_EQ(platform::view::menuMode().frame, 0u);
}

// WinFileDlg asks the backend first; the core runs its loop (timers go on)
// until the backend answers, and never cuts a name that is too long.
TEST_F(WindowBackendTest, AFileDialogOfTheBackendsOwnIsAnsweredThroughTheInput) {
  backend.showsFileDialogs = true;
  WinStartTimer(hab, client, 3, 1000);
  // One slash and 259 letters make 260 bytes, one more than the 259 that the request allows.
  // Dropping the slash with substr(1) gives exactly 259, the longest name accepted.
  const std::string tooLong = "/" + std::string(259, 'n');
  struct Row {
    const char* name;
    bool ok;
    std::string chosen;
    LONG lReturn;
    std::string fullFile;
  };
  const Row rows[] = {
      {"chosen", true, "/tmp/x/PICK.QP", DID_OK, "/tmp/x/PICK.QP"},
      {"cancelled", false, "", DID_CANCEL, "*.QP"},
      {"too long for the buffer", true, tooLong, DID_CANCEL, "*.QP"},
      {"the longest that fits", true, tooLong.substr(1), DID_OK, tooLong.substr(1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    backend.calls.clear();
    received().clear();
    // The order of the two actions matters: the clock advances by one timer period while the
    // dialog is still unanswered, so one WM_TIMER must arrive before the second action ends the
    // wait.
    hl::schedule([] { hl::advanceClock(1000); });
    hl::schedule([&] {
      auto shown = backend.of(Call::FileDialog);
      ASSERT_EQ(shown.size(), 1u);
      platform::inputFileDialogDone(shown[0].hwnd, row.ok, row.chosen);
    });
    FILEDLG fd{};
    fd.cbSize = FILEDLG_CB;
    fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    // Set afresh for each row, because a successful choice overwrites the buffer. The cancelled
    // and overlong rows expect to find this text unchanged.
    std::strcpy(fd.szFullFile, "*.QP");
    // The result is nonzero even for a cancelled dialog; how it ended is told by lReturn alone.
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, client, &fd), 0u);
    EXPECT_EQ(fd.lReturn, row.lReturn);
    EXPECT_EQ(std::string(fd.szFullFile), row.fullFile);
    auto shown = backend.of(Call::FileDialog);
    ASSERT_EQ(shown.size(), 1u);
    // The call passed the client as owner, yet the request names the frame, the top-level window a
    // backend's dialog can attach to. The same frame must be enabled again at the end.
    EXPECT_EQ(shown[0].request.owner, frame);
    EXPECT_FALSE(shown[0].request.save);
    EXPECT_EQ(shown[0].request.initial, "*.QP");
    EXPECT_EQ(shown[0].request.maxPathBytes, 259u);
    EXPECT_EQ(receivedOf(WM_TIMER, client).size(), 1u) << "timers ran while it was open";
    EXPECT_TRUE(backend.of(Call::CloseFileDialog).empty()) << "answered, so not closed by the core";
    EXPECT_TRUE(WinIsWindowEnabled(frame)) << "the owner is given back";
  }
}

// The program ends while the backend's dialog is open: the core tells the
// backend to close it, and the dialog ends as cancelled.
TEST_F(WindowBackendTest, AFileDialogOfTheBackendsOwnIsClosedWhenTheProgramQuits) {
  backend.showsFileDialogs = true;
  hl::schedule([] { WinPostMsg(0, WM_QUIT, MPVOID, MPVOID); });
  FILEDLG fd{};
  fd.cbSize = FILEDLG_CB;
  fd.fl = FDS_SAVEAS_DIALOG;
  std::strcpy(fd.szFullFile, "DEFAULT.QP");
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, client, &fd), 0u);
  EXPECT_EQ(fd.lReturn, DID_CANCEL);
  auto shown = backend.of(Call::FileDialog);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].request.save);
  EXPECT_EQ(backend.of(Call::CloseFileDialog, shown[0].hwnd).size(), 1u);
  // The dialog's loop met WM_QUIT first and must not swallow it. A true result here shows that the
  // quit is still there to be found by the next loop.
  EXPECT_TRUE(hl::runUntilIdle()) << "the quit is left for the program's loop";
}

TEST_F(WindowBackendTest, AMessageBoxIsTheCoresOwnWindowOwnedByItsOwner) {
  struct Row {
    ULONG style;
    std::vector<USHORT> buttons;
    ULONG icon;
  };
  const Row rows[] = {
      {MB_OK | MB_ERROR, {MBID_OK}, SPTR_ICONERROR},
      {MB_YESNOCANCEL, {MBID_YES, MBID_NO, MBID_CANCEL}, 0},
      {MB_OKCANCEL | MB_WARNING, {MBID_OK, MBID_CANCEL}, SPTR_ICONWARNING},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.style);
    backend.calls.clear();
    // The box exists only while WinMessageBox is running, so its contents are examined from a
    // scheduled action.
    hl::schedule([&] {
      HWND box = hl::openModal()->window;
      const platform::core::Window* w = platform::view::window(box);
      EXPECT_EQ(w->text, "Caption");
      EXPECT_EQ(w->owner, client);
      std::vector<USHORT> buttons;
      ULONG icon = 0;
      bool wrappedText = false;
      // The children are recognised by what they are, not by position: buttons by kind, the icon
      // by a nonzero system icon, the text by its content and word-break style. Only the order of
      // the buttons among themselves is compared.
      for (HWND child : w->children) {
        const platform::core::Window* c = platform::view::window(child);
        if (c->kind == platform::core::WindowKind::Button) buttons.push_back(c->id);
        if (ULONG i = platform::view::systemIconOf(child)) icon = i;
        if (c->text == "Some text" && (c->style & DT_WORDBREAK)) wrappedText = true;
      }
      EXPECT_EQ(buttons, row.buttons);
      EXPECT_EQ(icon, row.icon);
      EXPECT_TRUE(wrappedText);
    });
    WinMessageBox(HWND_DESKTOP, client, "Some text", "Caption", 0, row.style);
    auto created = backend.of(Call::Created);
    ASSERT_FALSE(created.empty());
    EXPECT_TRUE(created[0].isDialog);
    EXPECT_EQ(created[0].owner, client) << "owned from creation on";
  }
}

// SWP_ZORDER alone raises a frame with the windows it owns on top, reports
// each raised window, and leaves the focus and activation where they were.
TEST_F(WindowBackendTest, RaisingAFrameBringsItsOwnedWindowsAndKeepsTheFocus) {
  ULONG flags = FCF_TITLEBAR;
  HWND otherClient = 0;
  // Its parent is the desktop and its owner is the client, not the frame. Raising the frame
  // therefore has to follow ownership through the windows inside it to find this one.
  HWND owned = WinCreateWindow(HWND_DESKTOP, kClassName, "Owned", WS_VISIBLE, 0, 0, 50, 50, client, HWND_TOP,
                               5, nullptr, nullptr);
  HWND other =
      WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kClassName, "Other", 0, 0, 1, &otherClient);
  // Puts the unrelated window on top and makes it active, so raising the frame has something to
  // overtake and a wrong change of activation would show.
  WinSetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
  ASSERT_EQ(hl::zOrder(), (std::vector<HWND>{other, owned, frame}));
  HWND focus = hl::focusWindow();
  backend.calls.clear();

  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
  EXPECT_EQ(hl::zOrder(), (std::vector<HWND>{owned, frame, other}));
  std::vector<HWND> raised;
  for (const Recorded& r : backend.changes(WindowChange::ZOrder)) raised.push_back(r.hwnd);
  // Reports come from the bottom up: the frame goes to the top first and the owned window is then
  // placed above it, which yields the order {owned, frame, other}.
  EXPECT_EQ(raised, (std::vector<HWND>{frame, owned}));
  EXPECT_TRUE(backend.of(Call::Focus).empty());
  EXPECT_TRUE(backend.of(Call::Active).empty());
  EXPECT_EQ(hl::focusWindow(), focus);
  EXPECT_EQ(hl::activeWindow(), other);
}

}  // namespace
