// Menu bars built from menu templates, the menu window's messages, and the
// frame window that carries a menu bar and a client.
#include <algorithm>
#include <cstring>

#include "platform/help_hook.h"
#include "platform/window_core.h"

namespace platform::core {

namespace {

// Items at level n + 1 belong to the nearest item before them at level n; a
// template that skips a level or starts below the bar is damaged, and its
// stray items are dropped rather than guessed at.
void buildMenu(const MenuTemplate& t, std::vector<MenuItem>& bar) {
  std::vector<std::vector<MenuItem>*> levels{&bar};
  for (size_t i = 0; i < t.itemCount; ++i) {
    const MenuItemTemplate& it = t.items[i];
    if (it.level >= levels.size()) continue;
    levels.resize(it.level + 1);
    std::vector<MenuItem>* list = levels[it.level];
    MenuItem item;
    if (it.text) item.text = it.text;
    item.id = it.id;
    item.style = it.style;
    item.attribute = it.attribute;
    list->push_back(std::move(item));
    levels.push_back(&list->back().submenu);
  }
}

void notifyMenu(HWND menu) {
  windowBackend().windowChanged(menu, WindowChange::Menu);
}

}  // namespace

MenuItem* findMenuItem(std::vector<MenuItem>& items, USHORT id, bool commandsOnly) {
  for (MenuItem& item : items) {
    bool isHead = (item.style & MIS_SUBMENU) != 0;
    if (item.id == id && !(commandsOnly && (isHead || (item.style & MIS_SEPARATOR)))) return &item;
    if (MenuItem* found = findMenuItem(item.submenu, id, commandsOnly)) return found;
  }
  return nullptr;
}

bool loadMenu(HWND frame, const ResourceModule& module, ULONG id) {
  const MenuTemplate* t = findMenuTemplate(module, id);
  if (t == nullptr) return false;
  HWND menu = createWindow(frame, WC_MENU, nullptr, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU,
                           nullptr, nullptr);
  Window* mw = findWindow(menu);
  Window* fw = findWindow(frame);
  if (mw == nullptr || fw == nullptr) return false;
  buildMenu(*t, mw->menuItems);
  fw->menu = menu;
  notifyMenu(menu);
  return true;
}

// A command item posts WM_COMMAND to the menu's owner, the frame; a submenu
// head, a separator or a disabled item gives nothing.
void chooseMenuItem(HWND frame, USHORT id) {
  Window* fw = findWindow(frame);
  if (fw == nullptr) return;
  Window* mw = findWindow(fw->menu);
  if (mw == nullptr) return;
  MenuItem* item = findMenuItem(mw->menuItems, id, true);
  if (item == nullptr || (item->attribute & MIA_DISABLED)) return;
  postMessage(frame, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

// The menu window answers for every item of its tree, submenus included.
MRESULT MenuWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case MM_SETITEMTEXT: {
      MenuItem* item = findMenuItem(w->menuItems, SHORT1FROMMP(mp1), false);
      if (item == nullptr) return MRFROMLONG(FALSE);
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      item->text = text ? text : "";
      notifyMenu(hwnd);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMTEXT: {
      MenuItem* item = findMenuItem(w->menuItems, SHORT1FROMMP(mp1), false);
      USHORT cch = SHORT2FROMMP(mp1);
      char* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
      if (item == nullptr || buffer == nullptr || cch == 0) return 0;
      size_t n = std::min<size_t>(item->text.size(), cch - 1);
      std::memcpy(buffer, item->text.data(), n);
      buffer[n] = '\0';
      return MRFROMLONG(static_cast<ULONG>(n));
    }
    case MM_QUERYITEMTEXTLENGTH: {
      MenuItem* item = findMenuItem(w->menuItems, SHORT1FROMMP(mp1), false);
      return MRFROMLONG(item ? static_cast<ULONG>(item->text.size()) : 0);
    }
    case MM_QUERYITEMATTR: {
      MenuItem* item = findMenuItem(w->menuItems, SHORT1FROMMP(mp1), false);
      return MRFROMSHORT(item ? static_cast<USHORT>(item->attribute & SHORT1FROMMP(mp2)) : 0);
    }
    case MM_SETITEMATTR: {
      MenuItem* item = findMenuItem(w->menuItems, SHORT1FROMMP(mp1), false);
      if (item == nullptr) return MRFROMLONG(FALSE);
      USHORT mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
      item->attribute = static_cast<USHORT>((item->attribute & ~mask) | (value & mask));
      notifyMenu(hwnd);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMCOUNT:
      return MRFROMLONG(static_cast<ULONG>(w->menuItems.size()));
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The frame: passes menu commands and every message it does not handle
// itself to its client, so a message sent to the frame reaches the client's
// procedure before WinSendMsg returns.
MRESULT FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return 0;
  HWND client = w->client;
  switch (msg) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_PAINT:
      return 0;
    case WM_SYSCOMMAND:
      if (SHORT1FROMMP(mp1) == SC_CLOSE) WinSendMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      return 0;
    case WM_CLOSE:
      if (client) return WinSendMsg(client, WM_CLOSE, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_HELP:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
      if (client) return WinSendMsg(client, msg, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::core
