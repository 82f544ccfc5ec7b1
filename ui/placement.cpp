#include "ui/placement.h"

#include <algorithm>
#include <cstring>

#include "platform/api/pm_win.h"
#include "platform/api/resources.h"
#include "resources/resource_ids.h"
#include "ui/app_state.h"

namespace {

// One row of the placement table: the screen it is for, and the frame and
// entry field for that screen.  The frame's values come from the desktop
// rectangle R, so each row is a small function of it.
struct PlacementRow {
  LONG screenWidth;
  LONG screenHeight;
  Placement (*frame)(const RECTL& r);
  Placement entry;
};

const PlacementRow placementTable[] = {
    {640,
     480,
     [](const RECTL& r) {
       return Placement{r.xRight / 4, r.yTop / 3, r.xRight / 2, r.yTop / 7};
     },
     {7, 6, 305, 15}},
    {800,
     600,
     [](const RECTL& r) {
       return Placement{r.xRight / 4, r.yTop / 3, r.xRight / 2, r.yTop / 8 - 5};
     },
     {7, 6, 385, 15}},
    {1024,
     768,
     [](const RECTL& r) {
       return Placement{r.xRight / 4, r.yTop / 3, r.xRight / 2 - 45, r.yTop / 8 - 15};
     },
     {7, 6, 450, 20}},
};

// The width the menu bar's own items need: each text without its "~" mark,
// with a character of room on either side.
LONG menuBarWidth(LONG charWidth) {
  const platform::MenuTemplate* menu =
      platform::findMenuTemplate(platform::programResourceModule(), ID_MAINWINDOW);
  if (menu == nullptr) return 0;
  LONG characters = 0;
  for (size_t i = 0; i < menu->itemCount; ++i) {
    const platform::MenuItemTemplate& item = menu->items[i];
    if (item.level != 0 || item.text == nullptr) continue;
    const LONG length = static_cast<LONG>(std::strlen(item.text));
    const LONG marks = static_cast<LONG>(std::count(item.text, item.text + length, '~'));
    characters += length - marks + 2;
  }
  return characters * charWidth;
}

// A screen the table does not know: the entry field holds a whole command
// in the system font, the frame holds the entry field and the menu bar, and
// the frame sits where the table's rows put it, a quarter across and a third
// up, moved in as far as it takes to stay on the screen.
void placeBySystemFont(const RECTL& desktop) {
  const LONG charWidth = std::max(1, WinQuerySysValue(HWND_DESKTOP, SV_CXSYSFONTCHAR));
  const LONG charHeight = std::max(1, WinQuerySysValue(HWND_DESKTOP, SV_CYSYSFONTCHAR));
  const LONG borderX = WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER);
  const LONG borderY = WinQuerySysValue(HWND_DESKTOP, SV_CYBORDER);
  const LONG titleBar = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  const LONG menuBar = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);

  // The field's margins take about a character on each side.
  Placement entry{charWidth, charHeight / 3, (commandEntryLimit + 2) * charWidth,
                  charHeight + charHeight / 4};
  const LONG clientWidth = std::max(entry.cx + 2 * entry.x, menuBarWidth(charWidth));
  const LONG clientHeight = entry.cy + 2 * entry.y;

  Placement frame{};
  frame.cx = std::min(clientWidth + 2 * borderX, desktop.xRight);
  frame.cy = std::min(clientHeight + titleBar + menuBar + 2 * borderY, desktop.yTop);
  frame.x = std::max(0, std::min(desktop.xRight / 4, desktop.xRight - frame.cx));
  frame.y = std::max(0, std::min(desktop.yTop / 3, desktop.yTop - frame.cy));

  appState.framePlacement = frame;
  appState.entryPlacement = entry;
}

}  // namespace

LONG placeByScreenSize() {
  RECTL desktop{};
  WinQueryWindowRect(HWND_DESKTOP, &desktop);
  const LONG width = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG height = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  for (const PlacementRow& row : placementTable) {
    if (row.screenWidth != width || row.screenHeight != height) continue;
    appState.framePlacement = row.frame(desktop);
    appState.entryPlacement = row.entry;
    return 0;
  }
  placeBySystemFont(desktop);
  return 1;
}
