// The menu bar from its template: item texts into submenus, which choices
// give a command, and the help key in and out of menu mode.
#include "platform/window/help_hook.h"
#include "platform/window/window_view.h"
#include "tests/window_test_support.h"

namespace {

using namespace window_test;
namespace hl = platform::headless;

// One call of the help handler, kept in the order made so that a test can check both the count and
// the arguments.
struct HelpRequest {
  HWND frame;
  USHORT item;
};
// Outside the fixture because recordHelpRequest is a free function; SetUp empties it, so no
// request carries over from an earlier test.
std::vector<HelpRequest> helpRequests;

void recordHelpRequest(HWND frame, USHORT item) {
  helpRequests.push_back({frame, item});
}

class WindowMenuTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    helpRequests.clear();
    platform::setHelpRequestHandler(recordHelpRequest);
    frame = createMainWindow(&client);
    menu = WinWindowFromID(frame, FID_MENU);
    // Creating the window queues messages of its own. They are drained first and the log cleared
    // after, so a test sees only what it causes itself.
    hl::runUntilIdle();
    received().clear();
  }
  void TearDown() override {
    platform::setHelpRequestHandler(nullptr);
    WindowTest::TearDown();
  }

  // The command id is the low 16 bits of mp1. The whole log is cleared, not just the commands, so
  // each call reports only what came since the last one.
  std::vector<ULONG> commandsSeen() {
    std::vector<ULONG> ids;
    for (const Received& r : receivedOf(WM_COMMAND, client)) ids.push_back(r.mp1 & 0xFFFF);
    received().clear();
    return ids;
  }

  HWND frame = 0, client = 0, menu = 0;
};

TEST_F(WindowMenuTest, SetItemTextSentToTheBarReachesItemsInAnySubmenu) {
  ASSERT_NE(menu, 0u);
  EXPECT_EQ(hl::menuItemText(301), "Not Defined ~1");
  struct Row {
    USHORT id;
    const char* text;
  };
  // One item in a submenu, one a level deeper, one head on the bar itself, then 301 again to show
  // that a text can be replaced by an empty one.
  const Row rows[] = {{301, "#1 - Editor"}, {351, "Edit Entry #1 changed"}, {100, "~Files"}, {301, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(row.id), MPFROMP(row.text))));
    EXPECT_EQ(hl::menuItemText(row.id), row.text);
    char buffer[8];
    LONG n =
        LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(row.id, sizeof buffer), MPFROMP(buffer)));
    // Eight bytes hold seven characters and the NUL, so "#1 - Editor" comes back as "#1 - Ed" with
    // n 7, while "~Files" fits whole.
    EXPECT_EQ(std::string(buffer, n), std::string(row.text).substr(0, 7));
  }
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(999), MPFROMP("x"))));
  EXPECT_EQ(hl::menuItemAttribute(0xFFFF), MIA_DISABLED) << "separators come disabled";
}

TEST_F(WindowMenuTest, OnlyCommandItemsGiveACommandWhenChosen) {
  struct Row {
    const char* name;
    USHORT id;
    std::vector<ULONG> commands;
  };
  const Row rows[] = {
      {"item", 101, {101}},
      {"item in a sub-submenu", 351, {351}},
      {"About shares the Help head's id", 400, {400}},
      {"submenu head", 350, {}},
      {"bar head", 100, {}},
      {"separator", 0xFFFF, {}},
      {"no such item", 999, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // True even for the heads, the separator and the missing 999, so only the command log tells
    // whether the choice had an effect.
    ASSERT_TRUE(hl::chooseMenuItem(row.id));
    hl::runUntilIdle();
    EXPECT_EQ(commandsSeen(), row.commands);
  }
  // The first pair names item 101 and asks for submenus to be searched; the second is the
  // attribute mask and its new value, both MIA_DISABLED to set the bit.
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(101, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
  hl::chooseMenuItem(101);
  hl::runUntilIdle();
  EXPECT_TRUE(commandsSeen().empty()) << "a disabled item gives nothing";
}

TEST_F(WindowMenuTest, HelpKeyAsksForTheHighlightedItemOrTheWindowsHelp) {
  ASSERT_TRUE(hl::highlightMenuItem(102));
  hl::pressKey(VK_F1);
  hl::runUntilIdle();
  hl::highlightMenuItem(351);
  hl::pressKey(VK_F1);
  // The help ended menu mode: the next F1 is the window's.
  hl::runUntilIdle();
  EXPECT_EQ(platform::view::menuMode().frame, 0u);
  hl::pressKey(VK_F1);
  hl::pressKey(VK_F1, KC_KEYUP);
  hl::runUntilIdle();
  // Three presses and one release give three requests, so the release asks for nothing.
  ASSERT_EQ(helpRequests.size(), 3u);
  EXPECT_EQ(helpRequests[0].frame, frame);
  EXPECT_EQ(helpRequests[0].item, 102);
  EXPECT_EQ(helpRequests[1].item, 351);
  EXPECT_EQ(helpRequests[2].frame, frame);
  EXPECT_EQ(helpRequests[2].item, 0) << "outside menu mode: the window's own help";
  EXPECT_TRUE(receivedOf(WM_CHAR, client).empty()) << "the help key is no character";

  // Enter in menu mode chooses the highlighted item.
  hl::highlightMenuItem(301);
  hl::pressKey(VK_NEWLINE);
  hl::runUntilIdle();
  // The log was last cleared in SetUp, so this also shows that the earlier F1 presses chose no
  // item.
  EXPECT_EQ(commandsSeen(), (std::vector<ULONG>{301}));
}

// Adds nothing to the default dialog processing, so the help request below cannot come from the
// dialog's own code.
MRESULT DlgProcWithDefaults(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(WindowMenuTest, HelpKeyInADialogAsksForTheOwnerFramesHelp) {
  // WinDlgBox returns only once the dialog has ended, so the key press must be scheduled before
  // the call.
  hl::schedule([] { hl::pressKey(VK_F1); });
  WinDlgBox(HWND_DESKTOP, client, DlgProcWithDefaults, 0, 10, nullptr);
  ASSERT_EQ(helpRequests.size(), 1u);
  EXPECT_EQ(helpRequests[0].frame, frame);
  EXPECT_EQ(helpRequests[0].item, 0);
}

}  // namespace
