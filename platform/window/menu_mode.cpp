// Menu mode: which frame's menu bar has it, which submenus are open and which
// item is highlighted.  The core keeps this state, so that F1 asks for the
// highlighted item's help and a backend draws what the core holds; the keys
// that move the highlight are the menu window's own.
#include <algorithm>

#include "platform/window/window_core.h"

namespace platform::core {

namespace {

// The submenu heads from the bar down to the item, the item too when it is a
// head itself (its submenu is open).  false when the menu has no such item.
bool pathTo(const std::vector<MenuItem>& items, USHORT id, std::vector<USHORT>& path) {
  for (const MenuItem& item : items) {
    bool head = (item.style & MIS_SUBMENU) != 0;
    if (item.id == id) {
      if (head) path.push_back(item.id);
      return true;
    }
    if (!head) continue;
    path.push_back(item.id);
    if (pathTo(item.submenu, id, path)) return true;
    path.pop_back();
  }
  return false;
}

}  // namespace

void endMenuMode() {
  Core& c = coreState();
  HWND frame = c.menuModeFrame;
  if (frame == 0) return;
  c.menuModeFrame = 0;
  c.menuOpenPath.clear();
  c.menuModeItem = 0;
  c.menuModeItemIsOpenHead = false;
  if (Window* fw = findWindow(frame); fw && fw->menu)
    windowBackend().windowChanged(fw->menu, WindowChange::Menu);
}

void setMenuMode(HWND frame, std::vector<USHORT> path, USHORT item) {
  Core& c = coreState();
  Window* fw = findWindow(frame);
  if (fw == nullptr || fw->menu == 0) return;
  HWND menu = fw->menu;
  if (c.menuModeFrame != frame) {
    endMenuMode();
    c.menuModeFrame = frame;
    c.menuOpenPath.clear();
    WinSendMsg(frame, WM_INITMENU, MPFROMSHORT(FID_MENU), MPFROMHWND(menu));
    if (c.menuModeFrame != frame) return;  // the program ended it
  }
  size_t kept = 0;
  while (kept < path.size() && kept < c.menuOpenPath.size() && path[kept] == c.menuOpenPath[kept]) ++kept;
  c.menuOpenPath = path;
  c.menuModeItem = item;
  c.menuModeItemIsOpenHead = false;
  for (size_t i = kept; i < path.size(); ++i) {
    WinSendMsg(frame, WM_INITMENU, MPFROMSHORT(path[i]), MPFROMHWND(menu));
    if (c.menuModeFrame != frame) return;
  }
  windowBackend().windowChanged(menu, WindowChange::Menu);
  if (item) WinSendMsg(frame, WM_MENUSELECT, MPFROM2SHORT(item, FALSE), MPFROMHWND(menu));
}

// The item inside the submenu of this head, or nullptr.
const MenuItem* itemBelow(const std::vector<MenuItem>& items, USHORT head, USHORT id) {
  for (const MenuItem& item : items) {
    if (!(item.style & MIS_SUBMENU)) continue;
    if (item.id == head)
      for (const MenuItem& inside : item.submenu)
        if (inside.id == id) return &inside;
    if (const MenuItem* found = itemBelow(item.submenu, head, id)) return found;
  }
  return nullptr;
}

void highlightMenuItem(HWND frame, USHORT id, USHORT parentHead) {
  Window* fw = findWindow(frame);
  Window* mw = fw && fw->menu ? findWindow(fw->menu) : nullptr;
  if (mw == nullptr) return;
  const HWND menu = mw->handle;
  std::vector<USHORT> path;
  bool openHead = false;
  const MenuItem* inside = parentHead ? itemBelow(mw->menuItems, parentHead, id) : nullptr;
  if (inside && pathTo(mw->menuItems, parentHead, path)) {
    if (inside->style & MIS_SUBMENU) {
      path.push_back(id);
      openHead = true;
    }
  } else {
    path.clear();
    if (!pathTo(mw->menuItems, id, path)) path.clear();
    openHead = !path.empty() && path.back() == id;
  }
  setMenuMode(frame, std::move(path), id);
  if (coreState().menuModeFrame == frame) coreState().menuModeItemIsOpenHead = openHead;
  // A highlight that leaves every item is reported as well.
  if (id == 0 && coreState().menuModeFrame == frame)
    WinSendMsg(frame, WM_MENUSELECT, MPFROM2SHORT(0, FALSE), MPFROMHWND(menu));
}

}  // namespace platform::core
