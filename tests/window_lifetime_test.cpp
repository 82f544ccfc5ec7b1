// A window's lifetime as the program sees it: the order of WM_DESTROY, a
// destroy asked for again while one is under way, the text of a handle that
// names no window, and handles that never name a later window.
#include <cstring>

#include "platform/backends/headless/headless_driver.h"
#include "tests/window_test_support.h"

namespace {

using namespace window_test;
namespace hl = platform::headless;

class WindowLifetimeTest : public WindowTest {};

// Each window hears WM_DESTROY while its children are still there, so it can
// still read them; the frame goes first, its client next, the client's own
// child last.
TEST_F(WindowLifetimeTest, WmDestroyReachesAWindowBeforeItsChildren) {
  HWND client = 0;
  HWND frame = createMainWindow(&client);
  HWND inner =
      WinCreateWindow(client, kClassName, "", WS_VISIBLE, 0, 0, 5, 5, client, HWND_TOP, 7, nullptr, nullptr);
  bool childSeen = false;
  reaction() = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT&) {
    if (msg == WM_DESTROY && hwnd == client)
      childSeen = WinWindowFromID(client, 7) == inner && WinIsWindow(hab, inner);
    return false;
  };
  received().clear();
  ASSERT_TRUE(WinDestroyWindow(frame));
  auto destroys = receivedOf(WM_DESTROY);
  ASSERT_EQ(destroys.size(), 2u);
  EXPECT_EQ(destroys[0].hwnd, client);
  EXPECT_EQ(destroys[1].hwnd, inner);
  EXPECT_TRUE(childSeen) << "the client read its child in WM_DESTROY";
  for (HWND h : {frame, client, inner}) EXPECT_FALSE(WinIsWindow(hab, h));
}

// A WM_DESTROY handler that destroys its own window (or its frame) again
// asks for what is already under way: nothing more happens.
TEST_F(WindowLifetimeTest, DestroyingAgainFromWmDestroyIsANoOp) {
  struct Row {
    const char* name;
    bool frameAgain;  // the handler destroys the frame rather than itself
  };
  const Row rows[] = {{"itself", false}, {"its frame", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HWND client = 0;
    HWND frame = createMainWindow(&client);
    int depth = 0;
    reaction() = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT&) {
      // The depth guard keeps a faulty core from recursing without end.
      if (msg == WM_DESTROY && hwnd == client && depth < 3) {
        ++depth;
        EXPECT_TRUE(WinDestroyWindow(row.frameAgain ? frame : client));
        --depth;
      }
      return false;
    };
    received().clear();
    ASSERT_TRUE(WinDestroyWindow(frame));
    reaction() = nullptr;
    EXPECT_EQ(receivedOf(WM_DESTROY, client).size(), 1u);
    EXPECT_FALSE(WinIsWindow(hab, client));
    EXPECT_FALSE(WinIsWindow(hab, frame));
  }
}

TEST_F(WindowLifetimeTest, TextOfAHandleThatIsNoWindowIsEmpty) {
  HWND client = 0;
  createMainWindow(&client);
  HWND gone =
      WinCreateWindow(client, WC_STATIC, "old text", 0, 0, 0, 1, 1, client, HWND_TOP, 9, nullptr, nullptr);
  ASSERT_TRUE(WinDestroyWindow(gone));
  struct Row {
    const char* name;
    HWND hwnd;
    LONG size;
    const char* stored;
  };
  const Row rows[] = {
      {"null handle", 0, 16, ""},
      {"never a window", 0x12345, 16, ""},
      {"destroyed", gone, 16, ""},
      {"room for the NUL only", 0x12345, 1, ""},
      {"no room at all", 0x12345, 0, "########"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    buffer[8] = '\0';
    EXPECT_EQ(WinQueryWindowText(row.hwnd, row.size, buffer), 0);
    EXPECT_STREQ(buffer, row.stored);
  }
}

// A handle kept after its window went (as a program keeps the handle of a
// box it showed) never names a window made later, however many come and go.
TEST_F(WindowLifetimeTest, AStaleHandleNeverNamesALaterWindow) {
  HWND client = 0;
  createMainWindow(&client);
  auto make = [&] {
    return WinCreateWindow(client, WC_STATIC, "", 0, 0, 0, 1, 1, client, HWND_TOP, 9, nullptr, nullptr);
  };
  HWND stale = make();
  ASSERT_NE(stale, 0u);
  ASSERT_TRUE(WinDestroyWindow(stale));
  size_t matches = 0;
  for (int i = 0; i < 70000; ++i) {
    HWND h = make();
    ASSERT_NE(h, 0u);
    if (h == stale || WinIsWindow(hab, stale)) ++matches;
    WinDestroyWindow(h);
  }
  EXPECT_EQ(matches, 0u);
  EXPECT_FALSE(WinSetWindowText(stale, "x"));
}

}  // namespace
