// User input from the backend, turned into the platform's messages.  Input
// for a window that a modal dialog has disabled (or any disabled window) is
// dropped, as the user cannot reach it.
#include "platform/window_input.h"

#include "platform/help_hook.h"
#include "platform/window_core.h"

using namespace platform::core;

namespace platform {

namespace {

// Keys, help requests and close requests leave here as posted messages, while clicks and menu
// choices call straight into the core. Menu mode is held in the core state: while menuModeFrame is
// set, inputKey hands keys to the menu and the focus window gets none. Otherwise a key goes to the
// focus window, or to the active one if the focus handle no longer finds a window.
HWND keyTarget() {
  Core& c = coreState();
  if (c.focus && findWindow(c.focus)) return c.focus;
  if (c.active && findWindow(c.active)) return c.active;
  return 0;
}

void handleMenuModeKey(USHORT flags, USHORT virtualKey) {
  Core& c = coreState();
  if (flags & KC_KEYUP) return;
  if (!(flags & KC_VIRTUALKEY)) return;
  HWND frame = c.menuModeFrame;
  USHORT item = c.menuModeItem;
  switch (virtualKey) {
    case VK_F1:
      requestHelp(frame, item);
      break;
    case VK_ESC:
      inputMenuEnd();
      break;
    case VK_NEWLINE:
    case VK_ENTER:
      // This clears the stored frame and item, so the choice below works from the copies taken
      // before the switch.
      inputMenuEnd();
      chooseMenuItem(frame, item);
      break;
    default:
      break;
  }
}

}  // namespace

void inputKey(USHORT flags, UCHAR repeat, UCHAR scanCode, USHORT character, USHORT virtualKey) {
  Core& c = coreState();
  if (c.menuModeFrame) {
    handleMenuModeKey(flags, virtualKey);
    return;
  }
  HWND target = keyTarget();
  if (target == 0 || isInputBlocked(target)) return;
  if ((flags & KC_VIRTUALKEY) && virtualKey == VK_F1) {
    // The help key is the system's accelerator: it never reaches WM_CHAR.
    if (!(flags & KC_KEYUP)) postMessage(target, WM_HELP, MPVOID, MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    // The release of F1 is swallowed too, so the target gets no stray key-up.
    return;
  }
  // Flags fill the low 16 bits, repeat bits 16-23 and scan code bits 24-31: flags 0x0002, repeat 1
  // and scan 0x1E give 0x1E010002.
  ULONG mp1 = flags | (static_cast<ULONG>(repeat) << 16) | (static_cast<ULONG>(scanCode) << 24);
  postMessage(target, WM_CHAR, MPFROMLONG(mp1), MPFROM2SHORT(character, virtualKey));
}

void inputClick(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (w == nullptr || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return;
  if (isInputBlocked(hwnd) || !isWindowVisible(*w)) return;
  inputMenuEnd();
  HWND top = topLevelOf(hwnd);
  raiseWindow(top);
  clickControl(hwnd);
}

void inputMenuChoice(HWND frame, USHORT id) {
  // Menu mode ends even when the frame is blocked and the choice is dropped.
  inputMenuEnd();
  if (isInputBlocked(frame)) return;
  chooseMenuItem(frame, id);
}

void inputMenuHighlight(HWND frame, USHORT id) {
  Window* w = findWindow(frame);
  if (w == nullptr || w->menu == 0 || isInputBlocked(frame)) return;
  coreState().menuModeFrame = frame;
  coreState().menuModeItem = id;
}

void inputMenuEnd() {
  coreState().menuModeFrame = 0;
  coreState().menuModeItem = 0;
}

void inputCloseRequest(HWND topLevel) {
  Window* w = findWindow(topLevel);
  if (w == nullptr || topLevel == HWND_DESKTOP || topLevel == HWND_OBJECT) return;
  if (isInputBlocked(topLevel)) return;
  postMessage(topLevel, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

void inputWindowMoved(HWND topLevel, LONG x, LONG y) {
  Window* w = findWindow(topLevel);
  // Only direct children of the desktop are moved; the record changes and no message is posted.
  if (w == nullptr || w->parent != HWND_DESKTOP) return;
  w->x = x;
  w->y = y;
}

}  // namespace platform
