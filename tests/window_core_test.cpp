// The message model the program relies on: creation, sending and posting,
// the queue and the loop, painting, focus, z-order, text and timers.
#include <cstring>

#include "platform/backends/headless/headless_driver.h"
#include "tests/window_test_support.h"

namespace {

using namespace window_test;
namespace hl = platform::headless;

class WindowCoreTest : public WindowTest {};

TEST_F(WindowCoreTest, CreateMessageArrivesInsideCreateStdWindowBeforeItReturns) {
  HWND seenClient = 0;
  bool returned = false;
  // Returning false only watches the message and leaves the usual handling in place. The flag
  // returned is still false while the creation call runs, which is how the test knows WM_CREATE
  // was sent and not queued.
  reaction() = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT&) {
    if (msg == WM_CREATE) {
      EXPECT_FALSE(returned);
      seenClient = hwnd;
    }
    return false;
  };
  HWND client = 0;
  HWND frame = createMainWindow(&client);
  returned = true;
  ASSERT_NE(frame, 0u);
  EXPECT_EQ(seenClient, client);
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  EXPECT_NE(WinWindowFromID(frame, FID_MENU), 0u);
  EXPECT_EQ(hl::windowText(frame), "Main");
  EXPECT_EQ(WinQueryWindowUShort(frame, QWS_ID), 1) << "the frame takes its resources' id";
  EXPECT_EQ(WinQueryWindowUShort(client, QWS_ID), FID_CLIENT);
  // All 32 bits have to come back, including the top one, which a signed or shortened copy would
  // lose.
  ASSERT_TRUE(WinSetWindowULong(client, QWL_USER, 0xDEADBEEF));
  EXPECT_EQ(WinQueryWindowULong(client, QWL_USER), 0xDEADBEEFu);
  // Four bytes starting at index 1 would end at byte 5, one beyond the 4 the class reserved, so
  // the call must fail.
  EXPECT_FALSE(WinSetWindowULong(client, 1, 5)) << "past the class's 4 bytes";
}

TEST_F(WindowCoreTest, CreationFailuresGiveZeroAndTheirErrorId) {
  ULONG flags = FCF_TITLEBAR;
  // Starts at a value other than 0, so the check below proves that the failed call wrote the 0.
  HWND client = 1;
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Unregistered", "x", 0, 0, 1, &client), 0u);
  EXPECT_EQ(client, 0u);
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_PARAMETER));
  EXPECT_EQ(WinGetLastError(hab), 0u) << "reading the error clears it";

  // With FCF_MENU the frame needs a menu resource of its id; 99 has none, so creation fails for a
  // reason other than the class.
  flags = FCF_MENU;
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClassName, "x", 0, 0, 99, &client), 0u);
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_RESOURCE_NOT_FOUND));

  EXPECT_EQ(WinSendMsg(0x12345, WM_NULL, MPVOID, MPVOID), MRESULT(0));
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));
  EXPECT_FALSE(WinPostMsg(0x12345, WM_NULL, MPVOID, MPVOID));
  EXPECT_FALSE(WinDestroyWindow(0x12345));

  // A client that refuses its WM_CREATE takes the frame down with it.
  reaction() = [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT& r) {
    // A result of TRUE from WM_CREATE means that the window refuses to be created.
    if (msg != WM_CREATE) return false;
    r = MRFROMLONG(TRUE);
    return true;
  };
  flags = FCF_TITLEBAR;
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kClassName, "x", 0, 0, 1, &client), 0u);
  // No frame may be left from any of the failed calls above, not only from the last.
  EXPECT_TRUE(hl::zOrder().empty());
}

TEST_F(WindowCoreTest, SentMessagesAreHandledBeforeTheCallReturnsAndPostedOnesInOrderLater) {
  HWND client = 0;
  createMainWindow(&client);
  hl::runUntilIdle();
  received().clear();
  std::vector<ULONG> order;
  reaction() = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT& r) {
    // Leaves the system's own messages to the usual handling and keeps them out of the recorded
    // order.
    if (msg < WM_USER) return false;
    order.push_back(msg);
    if (msg == WM_USER + 1) {
      WinPostMsg(hwnd, WM_USER + 10, MPVOID, MPVOID);
      r = WinSendMsg(hwnd, WM_USER + 2, MPVOID, MPVOID);  // re-entered at once
      // The 0 marks the point where the inner send returned. Its place after WM_USER + 2 shows
      // that the inner message was finished before the outer one went on.
      order.push_back(0);                                 // back from the send
      return true;
    }
    if (msg == WM_USER + 2) {
      WinPostMsg(hwnd, WM_USER + 11, MPVOID, MPVOID);
      r = MRFROMLONG(42);
      return true;
    }
    return true;
  };
  // Posted before the send below, yet it is handled after it: sending does not run the queue.
  WinPostMsg(client, WM_USER + 5, MPVOID, MPVOID);
  // The inner handler's 42 is passed on through r, so the result travels back through two nested
  // sends.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(client, WM_USER + 1, MPVOID, MPVOID)), 42u);
  EXPECT_EQ(order, (std::vector<ULONG>{WM_USER + 1, WM_USER + 2, 0}));
  hl::runUntilIdle();
  // Posted messages come in the order of posting: + 5 from before the send, + 10 from the outer
  // handler, + 11 from the inner one.
  EXPECT_EQ(order,
            (std::vector<ULONG>{WM_USER + 1, WM_USER + 2, 0, WM_USER + 5, WM_USER + 10, WM_USER + 11}));
}

TEST_F(WindowCoreTest, MessagesSentToTheFrameThatItDoesNotHandleReachTheClientAtOnce) {
  HWND client = 0;
  HWND frame = createMainWindow(&client);
  hl::runUntilIdle();
  received().clear();
  const ULONG kApplyFloat = 3;
  reaction() = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT& r) {
    if (msg != kApplyFloat) return false;
    // The message was sent to the frame but arrives under the client's own handle, and the 7 set
    // here becomes the result of the send to the frame.
    EXPECT_EQ(hwnd, client);
    r = MRFROMLONG(7);
    return true;
  };
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, kApplyFloat, MPVOID, MPVOID)), 7u);
  ASSERT_EQ(receivedOf(kApplyFloat).size(), 1u);

  // A menu command reaches the client as WM_COMMAND with its id.
  ASSERT_TRUE(hl::chooseMenuItem(101));
  hl::runUntilIdle();
  auto commands = receivedOf(WM_COMMAND, client);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].mp1 & 0xFFFF, 101u);
  EXPECT_EQ(commands[0].mp2 & 0xFFFF, static_cast<ULONG>(CMDSRC_MENU));
}

TEST_F(WindowCoreTest, PaintIsOfferedOnlyWhenTheQueueIsEmptyAndOnceUntilInvalidatedAgain) {
  HWND client = 0;
  createMainWindow(&client);
  // The queue has not been run since the window was created, so its first WM_PAINT is still due.
  // Both posted messages must come ahead of it.
  WinPostMsg(client, WM_USER + 1, MPVOID, MPVOID);
  WinPostMsg(client, WM_USER + 2, MPVOID, MPVOID);
  hl::runUntilIdle();
  std::vector<ULONG> seen;
  for (const Received& r : received())
    if (r.msg == WM_PAINT || r.msg >= WM_USER) seen.push_back(r.msg);
  EXPECT_EQ(seen, (std::vector<ULONG>{WM_USER + 1, WM_USER + 2, WM_PAINT}));

  received().clear();
  hl::runUntilIdle();
  EXPECT_TRUE(receivedOf(WM_PAINT).empty());
  // In RECTL order this is left 1, bottom 2, right 30, top 40; the right and top edges are checked
  // again after painting.
  RECTL part{1, 2, 30, 40};
  WinInvalidateRect(client, &part, FALSE);
  RECTL painted{};
  reaction() = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT&) {
    if (msg != WM_PAINT) return false;
    // Beginning the paint stores the area to be redrawn in painted and marks it as done. That is
    // why the window is offered WM_PAINT only once here.
    WinEndPaint(WinBeginPaint(hwnd, 0, &painted));
    return true;
  };
  hl::runUntilIdle();
  EXPECT_EQ(receivedOf(WM_PAINT).size(), 1u);
  EXPECT_EQ(painted.xRight, 30);
  EXPECT_EQ(painted.yTop, 40);

  // A window whose procedure leaves WM_PAINT to the default is not offered
  // it again and again.
  received().clear();
  // The default has to mark the area as done by itself. If it did not, the window would stay in
  // need of painting and the queue would not come to rest.
  reaction() = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& r) {
    if (msg != WM_PAINT) return false;
    r = WinDefWindowProc(hwnd, msg, mp1, mp2);
    return true;
  };
  WinInvalidateRect(client, nullptr, FALSE);
  hl::runUntilIdle();
  EXPECT_EQ(receivedOf(WM_PAINT).size(), 1u);
}

TEST_F(WindowCoreTest, GetMsgIsFalseOnlyForQuitAndCloseEndsTheLoopThroughTheDefault) {
  HWND client = 0;
  HWND frame = createMainWindow(&client);
  QMSG q;
  WinPostMsg(client, WM_USER, MPVOID, MPVOID);
  // The new window still needs painting, but the posted message is fetched first.
  ASSERT_TRUE(WinGetMsg(hab, &q, 0, 0, 0));
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_USER));
  hl::closeWindow(frame);  // the system menu's Close
  int dispatched = 0;
  // The close reaches the client as WM_CLOSE, whose default handling leads to WM_QUIT. That makes
  // WinGetMsg return false, with the quit message itself left in q.
  while (WinGetMsg(hab, &q, 0, 0, 0)) {
    WinDispatchMsg(hab, &q);
    ++dispatched;
  }
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
  EXPECT_EQ(receivedOf(WM_CLOSE, client).size(), 1u);
  EXPECT_GT(dispatched, 0);

  // With nothing queued and no script left, the loop ends as if quit.
  hl::runUntilIdle();
  EXPECT_FALSE(WinGetMsg(hab, &q, 0, 0, 0));
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
}

TEST_F(WindowCoreTest, DestroyingAFrameDestroysItsChildrenWithWmDestroyToEach) {
  HWND client = 0;
  HWND frame = createMainWindow(&client);
  HWND entry = WinCreateWindow(client, WC_ENTRYFIELD, "", WS_VISIBLE, 7, 6, 450, 20, client, HWND_TOP, 1000,
                               nullptr, nullptr);
  // Has the test's own class, so its WM_DESTROY is logged. The frame and the entry field do not
  // have that class, which is why four destroyed windows give a count of 2.
  HWND inner =
      WinCreateWindow(client, kClassName, "", WS_VISIBLE, 0, 0, 5, 5, client, HWND_TOP, 7, nullptr, nullptr);
  received().clear();
  ASSERT_TRUE(WinDestroyWindow(frame));
  EXPECT_EQ(receivedOf(WM_DESTROY).size(), 2u) << "the client and its inner window";
  for (HWND h : {frame, client, entry, inner}) EXPECT_FALSE(WinIsWindow(hab, h));
  // The focus must not stay on a handle that no longer exists.
  EXPECT_EQ(hl::focusWindow(), 0u);
}

TEST_F(WindowCoreTest, ActivationGivesTheClientTheFocusAndAClickMovesItToTheEntryField) {
  HWND client = 0;
  HWND frame = createMainWindow(&client);
  EXPECT_EQ(hl::activeWindow(), frame);
  EXPECT_EQ(hl::focusWindow(), client);
  // The first member is the size of the structure in bytes, the second the text limit: 60
  // characters typed below leave 50.
  ENTRYFDATA limit{8, 50, 0, 0};
  HWND entry = WinCreateWindow(client, WC_ENTRYFIELD, nullptr, 0x8000000C, 7, 6, 450, 20, client, HWND_TOP,
                               1000, &limit, nullptr);
  EXPECT_EQ(hl::focusWindow(), client) << "creating the field moves no focus";

  hl::click(entry);
  hl::runUntilIdle();
  EXPECT_EQ(hl::focusWindow(), entry);
  hl::typeText(std::string(60, 'x'));
  hl::runUntilIdle();
  EXPECT_EQ(hl::windowText(entry), std::string(50, 'x')) << "the field holds at most its limit";
}

// The entry field hands the keys it does not use to its owner in WM_CHAR's
// layout: flags low, repeat count in byte 3, scan code in byte 4; the
// character low and the virtual key high in mp2.
TEST_F(WindowCoreTest, EntryFieldPassesKeysItDoesNotUseToItsOwner) {
  HWND client = 0;
  createMainWindow(&client);
  HWND entry = WinCreateWindow(client, WC_ENTRYFIELD, nullptr, WS_VISIBLE, 7, 6, 450, 20, client, HWND_TOP,
                               1000, nullptr, nullptr);
  hl::click(entry);
  hl::runUntilIdle();
  struct Row {
    const char* name;
    USHORT vk;
    USHORT flags;
    UCHAR repeat;
    bool reachesOwner;
    USHORT ch;
    UCHAR scan;
  };
  // The rows for Backspace and Left expect nothing at the owner, so their character and scan code
  // are not looked at. A key release carries no character, and neither does F5.
  const Row rows[] = {
      {"Enter", VK_NEWLINE, 0, 1, true, 0x0D, 0x1C},
      {"Shift+Enter", VK_NEWLINE, KC_SHIFT, 1, true, 0x0D, 0x1C},
      {"Enter repeated", VK_NEWLINE, KC_PREVDOWN, 3, true, 0x0D, 0x1C},
      {"Enter released", VK_NEWLINE, KC_KEYUP, 1, true, 0, 0x1C},
      {"keypad Enter", VK_ENTER, 0, 1, true, 0x0D, 0x5A},
      {"Escape", VK_ESC, 0, 1, true, 0x1B, 0x01},
      {"F5", VK_F1 + 4, 0, 1, true, 0, 0x3F},
      {"Backspace", VK_BACKSPACE, 0, 1, false, 0, 0},
      {"Left", VK_LEFT, 0, 1, false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    received().clear();
    hl::pressKey(row.vk, row.flags, row.repeat);
    hl::runUntilIdle();
    auto chars = receivedOf(WM_CHAR, client);
    ASSERT_EQ(chars.size(), row.reachesOwner ? 1u : 0u);
    if (!row.reachesOwner) continue;
    USHORT flags = static_cast<USHORT>(chars[0].mp1 & 0xFFFF);
    EXPECT_TRUE(flags & KC_VIRTUALKEY);
    // Only the three flags that the rows set are compared; the others in the word depend on the
    // key.
    EXPECT_EQ(flags & (KC_SHIFT | KC_KEYUP | KC_PREVDOWN), row.flags);
    EXPECT_EQ((chars[0].mp1 >> 16) & 0xFF, row.repeat);
    EXPECT_EQ(chars[0].mp1 >> 24, row.scan);
    EXPECT_EQ(chars[0].mp2 & 0xFFFF, row.ch);
    EXPECT_EQ(chars[0].mp2 >> 16, row.vk);
  }
  // Four characters typed and one removed leave \"ab \". The log was last cleared before the Left
  // key, which does not reach the owner, so a typed character passed on would be noticed.
  hl::typeText("ab c");
  hl::pressKey(VK_BACKSPACE);
  hl::runUntilIdle();
  EXPECT_EQ(hl::windowText(entry), "ab ");
  EXPECT_TRUE(receivedOf(WM_CHAR, client).empty()) << "typed characters stay in the field";
}

TEST_F(WindowCoreTest, QueryWindowTextStoresAtMostSizeLessOneBytesAndTheNul) {
  HWND client = 0;
  createMainWindow(&client);
  HWND entry = WinCreateWindow(client, WC_ENTRYFIELD, nullptr, WS_VISIBLE, 0, 0, 10, 10, client, HWND_TOP, 5,
                               nullptr, nullptr);
  ASSERT_TRUE(WinSetWindowText(entry, "abcdefghij"));
  struct Row {
    LONG size;
    LONG length;
    const char* stored;
  };
  // A size of 5 gives 4 bytes and the NUL, and 11 just holds the 10 bytes. With size 0 nothing is
  // written, not even the NUL.
  const Row rows[] = {
      {0, 0, "########"}, {1, 0, ""}, {5, 4, "abcd"}, {11, 10, "abcdefghij"}, {50, 10, "abcdefghij"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    // Ends the filler after eight marks, so a buffer that the call left alone still compares as a
    // string.
    buffer[8] = '\0';
    EXPECT_EQ(WinQueryWindowText(entry, row.size, buffer), row.length);
    EXPECT_STREQ(buffer, row.stored);
  }
  // An entry field keeps its limit against set text too; the default limit
  // lets a full path be typed.
  ENTRYFDATA limit{8, 4, 0, 0};
  HWND small =
      WinCreateWindow(client, WC_ENTRYFIELD, nullptr, 0, 0, 0, 1, 1, client, HWND_TOP, 6, &limit, nullptr);
  WinSetWindowText(small, "abcdefgh");
  EXPECT_EQ(hl::windowText(small), "abcd");
  std::string path(300, 'p');
  WinSetWindowText(entry, path.c_str());
  EXPECT_GE(hl::windowText(entry).size(), 259u);
  HWND label =
      WinCreateWindow(client, WC_STATIC, nullptr, 0, 0, 0, 1, 1, client, HWND_TOP, 7, nullptr, nullptr);
  WinSetWindowText(label, path.c_str());
  EXPECT_EQ(hl::windowText(label), path) << "other windows store all of it";
}

TEST_F(WindowCoreTest, ZOrderAloneRaisesWithoutMovingSizingOrActivating) {
  HWND clientA = 0, clientB = 0;
  HWND a = createMainWindow(&clientA);
  ULONG flags = FCF_TITLEBAR;
  HWND b = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kClassName, "Other", 0, 0, 1, &clientB);
  // Puts b on top and makes it active, so that raising a below separates the z-order from
  // activation.
  WinSetWindowPos(b, HWND_TOP, 10, 10, 100, 100, SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
  EXPECT_EQ(hl::zOrder(), (std::vector<HWND>{b, a}));
  EXPECT_EQ(hl::focusWindow(), clientB);

  // With SWP_ZORDER alone the four zeros must be ignored. Taking them as a position and size would
  // show in the values read back below.
  ASSERT_TRUE(WinSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
  EXPECT_EQ(hl::zOrder(), (std::vector<HWND>{a, b}));
  EXPECT_EQ(hl::activeWindow(), b);
  EXPECT_EQ(hl::focusWindow(), clientB);
  SWP pos;
  WinQueryWindowPos(a, &pos);
  EXPECT_EQ(pos.x, 256);
  EXPECT_EQ(pos.y, 256);
  EXPECT_EQ(pos.cx, 467);
  EXPECT_EQ(pos.cy, 81);
}

TEST_F(WindowCoreTest, ScreenSizeComesFromTheSystemValuesAndTheDesktopRectangle) {
  const LONG sizes[][2] = {{1024, 768}, {640, 480}, {1280, 1024}};
  bool first = true;
  for (const auto& size : sizes) {
    SCOPED_TRACE(size[0]);
    // The first row is checked without setting anything, so it also pins the screen size a test
    // starts with, 1024 by 768.
    if (!first) hl::setScreenSize(size[0], size[1]);
    first = false;
    RECTL r;
    ASSERT_TRUE(WinQueryWindowRect(HWND_DESKTOP, &r));
    EXPECT_EQ(r.xRight, size[0]);
    EXPECT_EQ(r.yTop, size[1]);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), size[0]);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), size[1]);
  }
}

TEST_F(WindowCoreTest, TimersTickEachPeriodRestartWithANewPeriodAndStop) {
  HWND client = 0;
  createMainWindow(&client);
  hl::runUntilIdle();
  // Takes the ticks out of the log, so each call counts only those since the last one, and checks
  // that they carry the timer's id 2.
  auto ticks = [&] {
    auto t = receivedOf(WM_TIMER, client);
    received().clear();
    for (const Received& r : t) EXPECT_EQ(r.mp1, 2u);
    return t.size();
  };
  ASSERT_EQ(WinStartTimer(hab, client, 2, 1000), 2u);
  hl::advanceClock(999);
  EXPECT_EQ(ticks(), 0u);
  // 999 + 2001 makes 3000 ms since the start, with ticks due at 1000, 2000 and 3000. The call just
  // before shows that none comes a millisecond early.
  hl::advanceClock(2001);
  EXPECT_EQ(ticks(), 3u);

  ASSERT_EQ(WinStartTimer(hab, client, 2, 300), 2u);  // replaces, counted from now
  hl::advanceClock(900);
  EXPECT_EQ(ticks(), 3u);

  ASSERT_TRUE(WinStopTimer(hab, client, 2));
  hl::advanceClock(5000);
  EXPECT_EQ(ticks(), 0u);
  // The timer is already stopped, so there is nothing left to stop and the call says so.
  EXPECT_FALSE(WinStopTimer(hab, client, 2));

  // A period of 0 has the floor: it ticks, but never without the clock.
  ASSERT_EQ(WinStartTimer(hab, client, 2, 0), 2u);
  // Lets the queue run without moving the clock. A period of 0 taken literally would be due again
  // at once and the queue would not empty.
  hl::runUntilIdle();
  EXPECT_EQ(ticks(), 0u);
  hl::advanceClock(100);
  // Two ticks in 100 ms, and not three, put the shortest period above 33 and at no more than 50
  // ms.
  EXPECT_EQ(ticks(), 2u);
  EXPECT_EQ(WinStartTimer(hab, 0x4321, 2, 10), 0u);
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));
}

TEST_F(WindowCoreTest, TimersOfDifferentWindowsArriveInDueOrderAndGoWithTheirWindow) {
  HWND clientA = 0, clientB = 0;
  createMainWindow(&clientA);
  ULONG flags = FCF_TITLEBAR;
  WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kClassName, "B", 0, 0, 1, &clientB);
  hl::runUntilIdle();
  received().clear();
  WinStartTimer(hab, clientA, 1, 300);
  WinStartTimer(hab, clientB, 9, 200);
  hl::advanceClock(600);
  std::vector<std::pair<HWND, ULONG>> order;
  for (const Received& r : receivedOf(WM_TIMER)) order.push_back({r.hwnd, r.mp1});
  // The second window's timer is due at 200, 400 and 600, the first's at 300 and 600. When both
  // are due at 600, the timer of the first window comes first.
  EXPECT_EQ(order, (std::vector<std::pair<HWND, ULONG>>{
                       {clientB, 9}, {clientA, 1}, {clientB, 9}, {clientA, 1}, {clientB, 9}}));
  // Destroys the frame around clientB, and with it the client and its timer. In the next 600 ms
  // only the 300 ms timer of the other window is left, which makes 2 ticks.
  WinDestroyWindow(WinQueryWindow(clientB, QW_PARENT));
  received().clear();
  hl::advanceClock(600);
  EXPECT_EQ(receivedOf(WM_TIMER).size(), 2u);
}

}  // namespace
