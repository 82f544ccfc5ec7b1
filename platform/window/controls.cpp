// The built-in controls: push buttons, check boxes and radio buttons, static
// texts, group boxes and bitmaps (the entry field and the spin button have
// files of their own).  Each keeps its state in the core; the backend shows
// it.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/window/controls_internal.h"
#include "platform/window/window_view.h"

namespace platform::core {

MRESULT passToOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = findWindow(hwnd);
  if (w == nullptr || w->owner == 0 || w->owner == HWND_DESKTOP || w->owner == HWND_OBJECT) return 0;
  return WinSendMsg(w->owner, msg, mp1, mp2);
}

void notifyOwner(HWND hwnd, USHORT code) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return;
  passToOwner(hwnd, WM_CONTROL, MPFROM2SHORT(w->id, code), MPFROMHWND(hwnd));
}

USHORT typedCharacter(MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  if (!(flags & KC_CHAR) || (flags & (KC_CTRL | KC_ALT))) return 0;
  if ((flags & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) != VK_SPACE) return 0;
  USHORT ch = SHORT1FROMMP(mp2);
  if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0)) return 0;
  return ch;
}

namespace {

void notify(HWND hwnd, WindowChange what) {
  notifyChange(hwnd, what);
}

ULONG buttonKind(const Window& w) {
  return w.style & 0x000F;
}

// Choosing one auto radio button clears the others of its group: the run of
// siblings from the nearest WS_GROUP at or before it up to the next WS_GROUP.
void clearRadioGroup(Window& button) {
  Window* parent = findWindow(button.parent);
  if (parent == nullptr) return;
  for (HWND sibling : groupOf(*parent, button.handle)) {
    Window* w = findWindow(sibling);
    if (w != nullptr && w != &button && w->kind == WindowKind::Button &&
        buttonKind(*w) == BS_AUTORADIOBUTTON && w->checked) {
      w->checked = 0;
      notify(w->handle, WindowChange::State);
    }
  }
}

void pressButton(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return;
  USHORT id = w->id;
  switch (buttonKind(*w)) {
    case BS_PUSHBUTTON:
      postMessage(w->owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      return;
    case BS_AUTOCHECKBOX:
      w->checked = w->checked ? 0 : 1;
      notify(hwnd, WindowChange::State);
      break;
    case BS_AUTORADIOBUTTON:
      if (!w->checked) {
        w->checked = 1;
        notify(hwnd, WindowChange::State);
      }
      clearRadioGroup(*w);
      break;
    default:
      break;
  }
  passToOwner(hwnd, WM_CONTROL, MPFROM2SHORT(id, BN_CLICKED), MPFROMHWND(hwnd));
}

}  // namespace

void parsePresParams(Window& w, const void* block) {
  if (block == nullptr) return;
  const BYTE* p = static_cast<const BYTE*>(block);
  ULONG total;
  std::memcpy(&total, p, 4);
  p += 4;
  // A block that claims more than a small window could carry is damaged.
  if (total > 0x10000) return;
  const BYTE* end = p + total;
  while (end - p >= 8) {
    ULONG id, cb;
    std::memcpy(&id, p, 4);
    std::memcpy(&cb, p + 4, 4);
    p += 8;
    if (cb > static_cast<ULONG>(end - p)) break;
    w.presParams.push_back(PresParam{id, std::string(reinterpret_cast<const char*>(p), cb)});
    p += cb;
  }
}

void initializeControl(Window& w, PVOID ctlData) {
  switch (w.kind) {
    case WindowKind::Frame:
      if (ctlData) {
        FRAMECDATA fd;
        std::memcpy(&fd, ctlData, sizeof fd);
        w.frameFlags = fd.flCreateFlags;
      }
      break;
    case WindowKind::EntryField:
      initializeEntryField(w, ctlData);
      break;
    case WindowKind::SpinButton:
      initializeSpinButton(w);
      break;
    case WindowKind::Static:
      if ((w.style & 0x000F) == SS_BITMAP && w.text.size() >= 3 && static_cast<BYTE>(w.text[0]) == 0xFF) {
        w.bitmapId = static_cast<USHORT>(static_cast<BYTE>(w.text[1]) | (static_cast<BYTE>(w.text[2]) << 8));
        const ResourceModule* module = resourceModuleOf(0);
        w.bitmapFound = module && findBinaryResource(*module, RT_BITMAP, w.bitmapId);
      }
      break;
    default:
      break;
  }
}

void clickControl(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (w != nullptr && w->kind == WindowKind::Button) pressButton(hwnd);
}

MRESULT ButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case BM_SETCHECK: {
      // Only a three-state button has a third state; any other shows a
      // nonzero state as set, and answers what it shows.
      ULONG old = w->checked;
      USHORT state = SHORT1FROMMP(mp1);
      bool threeState = buttonKind(*w) == BS_3STATE || buttonKind(*w) == BS_AUTO3STATE;
      w->checked = threeState ? std::min<USHORT>(state, 2) : (state != 0 ? 1 : 0);
      if (old != w->checked) notify(hwnd, WindowChange::State);
      return MRFROMLONG(old);
    }
    case BM_QUERYCHECK:
      return MRFROMLONG(w->checked);
    case BM_CLICK:
      if (!(w->style & WS_DISABLED)) pressButton(hwnd);
      return 0;
    // The mouse: a button held down shows pressed, and clicks when it is
    // released over itself; released elsewhere it does nothing.
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (!w->pressed) {
        w->pressed = true;
        notify(hwnd, WindowChange::State);
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP: {
      if (!w->pressed) return MRFROMLONG(TRUE);
      w->pressed = false;
      notify(hwnd, WindowChange::State);
      auto x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
      if (x >= 0 && y >= 0 && x < w->cx && y < w->cy && !(w->style & WS_DISABLED)) pressButton(hwnd);
      return MRFROMLONG(TRUE);
    }
    case BM_SETDEFAULT:
      if (SHORT1FROMMP(mp1))
        w->style |= BS_DEFAULT;
      else
        w->style &= ~static_cast<ULONG>(BS_DEFAULT);
      notify(hwnd, WindowChange::State);
      return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
      if (!SHORT1FROMMP(mp2) && w->pressed) {
        w->pressed = false;
        notify(hwnd, WindowChange::State);
      }
      // The default emphasis follows the focus among push buttons.
      if (buttonKind(*w) == BS_PUSHBUTTON) {
        notify(hwnd, WindowChange::State);
        if (Window* parent = findWindow(w->parent))
          for (HWND sibling : parent->children)
            if (Window* s = findWindow(sibling);
                s && sibling != hwnd && s->kind == WindowKind::Button && (s->style & BS_DEFAULT))
              notify(sibling, WindowChange::State);
      }
      return 0;
    case WM_CHAR:
      if (isKeyDown(mp1) && typedCharacter(mp1, mp2) == ' ') {
        pressButton(hwnd);
        return MRFROMLONG(TRUE);
      }
      return passToOwner(hwnd, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT StaticWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR) return passToOwner(hwnd, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace platform::core

namespace platform::view {

using core::Window;
using core::WindowKind;

bool showsAsDefault(HWND button) {
  const Window* w = core::findWindow(button);
  if (w == nullptr || w->kind != WindowKind::Button || (w->style & 0x000F) != BS_PUSHBUTTON) return false;
  const Window* focus = core::findWindow(core::coreState().focus);
  bool focusOnPushButton = focus && focus->parent == w->parent && focus->kind == WindowKind::Button &&
                           (focus->style & 0x000F) == BS_PUSHBUTTON;
  if (focusOnPushButton) return focus == w;
  return (w->style & BS_DEFAULT) != 0;
}

}  // namespace platform::view
