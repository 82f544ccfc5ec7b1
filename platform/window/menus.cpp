// Menu bars built from menu templates, the menu window's messages and its
// keys in menu mode, and the frame window that carries a menu bar and a
// client.
//
// The keyboard: F10 enters menu mode with the first bar item highlighted,
// Alt and a mnemonic letter (the letter after "~") opens that bar item's
// submenu.  In menu mode Left and Right move along the bar (a submenu that
// was open opens at the new item), Down and Up move inside the open submenu
// past separators and disabled items, Enter or Down on a bar item opens its
// submenu, Enter on an item chooses it, a letter chooses the item of that
// mnemonic, and Escape closes the innermost submenu, then leaves menu mode.
// The frame hears WM_INITMENU as each submenu opens and WM_MENUSELECT as the
// highlight moves and when an item is chosen (the frame passes both on to
// its client).
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/window/help_hook.h"
#include "platform/window/window_core.h"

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

bool selectable(const MenuItem& item) {
  return !(item.style & MIS_SEPARATOR) && !(item.attribute & MIA_DISABLED);
}

bool isHead(const MenuItem& item) {
  return (item.style & MIS_SUBMENU) != 0;
}

// The letter after "~", in lower case, or 0.
int mnemonicOf(const MenuItem& item) {
  size_t tilde = item.text.find('~');
  if (tilde == std::string::npos || tilde + 1 >= item.text.size()) return 0;
  return std::tolower(static_cast<unsigned char>(item.text[tilde + 1]));
}

MenuItem* itemIn(std::vector<MenuItem>& list, USHORT id) {
  for (MenuItem& item : list)
    if (item.id == id && !(item.style & MIS_SEPARATOR)) return &item;
  return nullptr;
}

// The list shown below the open heads: the bar when none is open.  Null when
// the path no longer fits the menu (an item was removed meanwhile).
std::vector<MenuItem>* listBelow(Window& menu, const std::vector<USHORT>& path) {
  std::vector<MenuItem>* list = &menu.menuItems;
  for (USHORT head : path) {
    MenuItem* item = itemIn(*list, head);
    if (item == nullptr || !isHead(*item)) return nullptr;
    list = &item->submenu;
  }
  return list;
}

// The next selectable item after id (before it when step is -1), round the
// end; the first (or last) one when id is not in the list.  0: none.
USHORT neighbour(const std::vector<MenuItem>& list, USHORT id, int step) {
  int n = static_cast<int>(list.size());
  if (n == 0) return 0;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (list[i].id == id && !(list[i].style & MIS_SEPARATOR)) at = i;
  if (at < 0) at = step > 0 ? -1 : n;
  for (int k = 1; k <= n; ++k) {
    int i = ((at + step * k) % n + n) % n;
    if (selectable(list[i])) return list[i].id;
  }
  return 0;
}

USHORT firstSelectable(const std::vector<MenuItem>& list) {
  return neighbour(list, 0xFFFF, 1);
}

void chooseInMenuMode(HWND frame, HWND menu, USHORT id) {
  endMenuMode();
  WinSendMsg(frame, WM_MENUSELECT, MPFROM2SHORT(id, TRUE), MPFROMHWND(menu));
  chooseMenuItem(frame, id);
}

// Opens the submenu of head below path, with its first item highlighted.
void openSubmenu(HWND frame, std::vector<USHORT> path, const MenuItem& head) {
  path.push_back(head.id);
  setMenuMode(frame, std::move(path), firstSelectable(head.submenu));
}

// A mnemonic letter in list: opens the submenu or chooses the item.
bool actOnMnemonic(HWND frame, Window& menu, const std::vector<USHORT>& path, std::vector<MenuItem>& list,
                   int letter) {
  for (MenuItem& item : list) {
    if (!selectable(item) || mnemonicOf(item) != letter) continue;
    if (isHead(item))
      openSubmenu(frame, path, item);
    else
      chooseInMenuMode(frame, menu.handle, item.id);
    return true;
  }
  return false;
}

// A key in menu mode; true when the menu used it.
bool menuModeKey(Window& menu, MPARAM mp1, MPARAM mp2) {
  Core& c = coreState();
  USHORT flags = SHORT1FROMMP(mp1);
  if (flags & KC_KEYUP) return true;
  HWND frame = c.menuModeFrame;
  std::vector<USHORT> path = c.menuOpenPath;
  USHORT item = c.menuModeItem;
  std::vector<MenuItem>* list = listBelow(menu, path);
  if (list == nullptr) {
    path.clear();
    list = &menu.menuItems;
  }
  MenuItem* current = itemIn(*list, item);
  USHORT barItem = path.empty() ? item : path.front();
  MenuItem* barCurrent = itemIn(menu.menuItems, barItem);
  USHORT vk = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
  switch (vk) {
    case VK_LEFT:
    case VK_RIGHT: {
      int step = vk == VK_RIGHT ? 1 : -1;
      if (step < 0 && path.size() >= 2) {
        USHORT head = path.back();
        path.pop_back();
        setMenuMode(frame, path, head);
        return true;
      }
      if (step > 0 && !path.empty() && current && isHead(*current) && selectable(*current)) {
        openSubmenu(frame, path, *current);
        return true;
      }
      USHORT next = neighbour(menu.menuItems, barItem, step);
      MenuItem* nextItem = itemIn(menu.menuItems, next);
      if (nextItem && !path.empty() && isHead(*nextItem))
        openSubmenu(frame, {}, *nextItem);
      else if (next)
        setMenuMode(frame, {}, next);
      return true;
    }
    case VK_DOWN:
    case VK_UP: {
      int step = vk == VK_DOWN ? 1 : -1;
      if (path.empty()) {
        if (barCurrent && isHead(*barCurrent) && selectable(*barCurrent)) openSubmenu(frame, {}, *barCurrent);
        return true;
      }
      if (USHORT next = neighbour(*list, current ? item : 0xFFFF, step)) setMenuMode(frame, path, next);
      return true;
    }
    case VK_NEWLINE:
    case VK_ENTER:
      if (current == nullptr || !selectable(*current)) return true;
      if (isHead(*current))
        openSubmenu(frame, path, *current);
      else
        chooseInMenuMode(frame, menu.handle, current->id);
      return true;
    case VK_ESC:
      if (path.empty()) {
        endMenuMode();
      } else {
        USHORT head = path.back();
        path.pop_back();
        setMenuMode(frame, path, head);
      }
      return true;
    case VK_F10:
      endMenuMode();
      return true;
    default:
      break;
  }
  if ((flags & KC_CHAR) && !(flags & KC_CTRL) && (vk == 0 || vk == VK_SPACE)) {
    int letter = std::tolower(static_cast<unsigned char>(SHORT1FROMMP(mp2) & 0xFF));
    if (SHORT1FROMMP(mp2) < 0x80 && letter > ' ') {
      if (!actOnMnemonic(frame, menu, path, *list, letter) && !path.empty())
        actOnMnemonic(frame, menu, {}, menu.menuItems, letter);
    }
  }
  // Every other key belongs to the menu while it is in menu mode.
  return true;
}

}  // namespace

bool enterMenuModeByKey(HWND target, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  if (flags & KC_KEYUP) return false;
  HWND frame = topLevelOf(target);
  Window* fw = findWindow(frame);
  if (fw == nullptr || fw->kind != WindowKind::Frame || fw->isDialog || isInputBlocked(frame)) return false;
  Window* menu = findWindow(fw->menu);
  if (menu == nullptr || !isWindowVisible(*menu)) return false;
  USHORT vk = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
  if (vk == VK_F10 && !(flags & (KC_ALT | KC_CTRL | KC_SHIFT))) {
    if (USHORT first = firstSelectable(menu->menuItems)) setMenuMode(frame, {}, first);
    return true;
  }
  USHORT ch = SHORT1FROMMP(mp2);
  if ((flags & KC_ALT) && (flags & KC_CHAR) && !(flags & KC_CTRL) && ch > ' ' && ch < 0x80)
    return actOnMnemonic(frame, *menu, {}, menu->menuItems, std::tolower(ch));
  return false;
}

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
    case WM_CHAR:
      if (coreState().menuModeFrame != w->parent) return MRFROMLONG(FALSE);
      return MRFROMLONG(menuModeKey(*w, mp1, mp2));
    case WMP_INSERTTEXT:
      // Text from an input method in menu mode: its first letter is a mnemonic.
      if (const auto* text = static_cast<const std::string*>(PVOIDFROMMP(mp1));
          text && !text->empty() && coreState().menuModeFrame == w->parent)
        menuModeKey(*w, MPFROMSHORT(KC_CHAR), MPFROM2SHORT(static_cast<unsigned char>((*text)[0]), 0));
      return MRFROMLONG(TRUE);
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
