// WinMessageBox as the user sees it: every control inside the frame's
// interior, the box as high as its wrapped text, centred on the screen; a
// box with the desktop as owner holds every frame of the program until it
// is answered and stays above them when one is raised.
#include <string>

#include "platform/text/text_wrap.h"
#include "platform/window/window_core.h"
#include "platform/window/window_view.h"
#include "tests/window_test_support.h"

namespace {

using namespace window_test;
namespace hl = platform::headless;
namespace core = platform::core;

// WinMessageBox does not return until the box is answered, so the tests here look at the box from
// a callback scheduled beforehand. The callback finds the open box, checks or records what it
// needs and answers it, which lets the call return. SetUp supplies the main window that a
// desktop-owned box has to block. The wrapping rule is checked first by itself, and the layout
// test then uses the same function to work out how much height the text needs.
class MessageBoxTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    frame = createMainWindow(&client);
    // Lets the work queued by creating the window finish before a test schedules its own callback.
    hl::runUntilIdle();
  }

  HWND frame = 0;
  HWND client = 0;
};

// Coordinates grow upwards and x, y is the lower left corner. Touching the edge is allowed: with
// xRight at 100, a control at 90 may be 10 wide but not 11.
bool inside(const RECTL& outer, LONG x, LONG y, LONG cx, LONG cy) {
  return x >= outer.xLeft && y >= outer.yBottom && x + cx <= outer.xRight && y + cy <= outer.yTop;
}

// The space or line feed at a break belongs to neither line, two line feeds leave an empty line
// between them, and an empty text is one empty line. A line may fill the width exactly: "one two"
// is 7 wide and fits in 7.
TEST(TextWrapTest, LinesBreakAtSpacesAndLineFeedsAndAWordTooWideIsCut) {
  auto measure = [](std::string_view s) { return long(s.size()); };  // one pel a byte
  struct Row {
    const char* text;
    long width;
    std::vector<std::string_view> lines;
  };
  const Row rows[] = {
      {"short", 10, {"short"}},
      {"one two three", 7, {"one two", "three"}},
      {"first\nsecond line", 20, {"first", "second line"}},
      {"a\n\nb", 5, {"a", "", "b"}},
      {"/a/very/long/directory/name", 10, {"/a/very/lo", "ng/directo", "ry/name"}},
      {"", 5, {""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(platform::wrapText(row.text, row.width, measure), row.lines);
  }
}

TEST_F(MessageBoxTest, EveryControlLiesInsideTheInteriorAndTheTextHasRoomForItsLines) {
  // The 300 letters without a space are there to make the wrapping cut inside a word.
  const std::string longText =
      "The settings file could not be written, so the options chosen in this session are lost when the "
      "program ends; check that the program's directory can be written to and that the disk is not full, "
      "then try again. " +
      std::string(300, 'x');
  struct Row {
    ULONG style;
    std::string text;
  };
  const Row rows[] = {
      {MB_OK | MB_ERROR | MB_MOVEABLE, "TarvoDosStartSession ERROR 2"},
      {MB_OK | MB_MOVEABLE, "Help Terminated Due to Error"},
      {MB_YESNOCANCEL | MB_QUERY, "Replace the file?\nIt exists."},
      {MB_ABORTRETRYIGNORE | MB_WARNING, longText},
  };
  hl::setScreenSize(1024, 768);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 30));
    // Capturing by reference works because the row outlives the call below, which waits for this
    // callback's answer.
    hl::schedule([&] {
      HWND box = hl::openModal()->window;
      const core::Window* w = platform::view::window(box);
      ASSERT_NE(w, nullptr);
      const RECTL interior = core::frameInterior(*w);
      EXPECT_LE(w->cx, 1024);
      EXPECT_LE(w->cy, 768);
      EXPECT_EQ(w->x, (1024 - w->cx) / 2) << "centred on the screen";
      EXPECT_EQ(w->y, (768 - w->cy) / 2);
      for (HWND child : w->children) {
        const core::Window* c = platform::view::window(child);
        SCOPED_TRACE(c->text);
        EXPECT_TRUE(inside(interior, c->x, c->y, c->cx, c->cy))
            << c->x << "," << c->y << " " << c->cx << "x" << c->cy;
        if (c->id != core::kMessageBoxTextId) continue;
        // Wraps to the width the control really got, with the backend's own text measure, so the
        // count is the number of lines that must fit.
        auto lines = platform::wrapText(
            c->text, c->cx, [](std::string_view s) { return platform::windowBackend().textWidth(0, s); });
        EXPECT_GE(c->cy, LONG(lines.size()) * platform::windowBackend().metrics().charHeight);
      }
      // Zero means that the box has no cancelling answer; Abort is given then, a button the
      // abort-retry-ignore row has.
      const ULONG answer = core::messageBoxCancelAnswer(box);
      hl::answerMessageBox(answer ? answer : MBID_ABORT);
    });
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, row.text.c_str(), "Caption", 0, row.style);
  }
}

TEST_F(MessageBoxTest, ABoxOwnedByTheDesktopHoldsEveryFrameAndStaysAboveThem) {
  // Filled in while the box is open and checked after it has closed, when the box itself can no
  // longer be asked.
  HWND box = 0;
  bool blocked = false;
  std::vector<HWND> order;
  hl::schedule([&] {
    box = hl::openModal()->window;
    blocked = core::isInputBlocked(frame) && core::isInputBlocked(client);
    // The float timer's raise of the frame.
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    order = hl::zOrder();
    hl::answerMessageBox(MBID_OK);
  });
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Text", "Caption", 0, MB_OK | MB_ERROR);
  // Still 0 if the callback never ran.
  ASSERT_NE(box, 0u);
  EXPECT_TRUE(blocked);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], box) << "the box above the raised frame";
  EXPECT_EQ(order[1], frame);
  EXPECT_FALSE(core::isInputBlocked(frame)) << "free again once answered";
}

}  // namespace
