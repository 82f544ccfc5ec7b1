// The nested loop that dialogs, message boxes and file dialogs run on the one
// queue, so that the rest of the program keeps receiving its paint and timer
// messages, and the placing, showing and ending of modal windows.
//
// Placement: a modal window's x and y are taken from the lower left corner of
// its owner's frame (the desktop's when it has no owner), and the window is
// then moved as little as needed to lie on one monitor.
#include <algorithm>

#include "platform/window/window_core.h"

namespace platform::core {

LONG dialogUnitsToPelsX(LONG du) {
  return du * windowBackend().metrics().averageCharWidth / 4;
}
LONG dialogUnitsToPelsY(LONG du) {
  return du * windowBackend().metrics().charHeight / 8;
}

const ResourceModule* resourceModuleOf(HMODULE hmod) {
  if (hmod == 0) return &programResourceModule();
  return nullptr;
}

Modal* modalOf(HWND window) {
  for (Modal* m : coreState().modals)
    if (m->window == window) return m;
  return nullptr;
}

void dismissModal(HWND window, ULONG result) {
  Modal* m = modalOf(window);
  if (m == nullptr || m->dismissed) return;
  m->dismissed = true;
  m->result = result;
  WinShowWindow(window, FALSE);
}

namespace {

// What a modal window answers when it ends without an answer (the program
// quits, or no input will ever come): Cancel; a message box without a Cancel
// button its only button, else MBID_ERROR.
ULONG unansweredResult(const Modal& m) {
  if (m.kind != ModalKind::MessageBox) return DID_CANCEL;
  const ULONG answer = messageBoxCancelAnswer(m.window);
  return answer != 0 ? answer : MBID_ERROR;
}

// Positions a modal window of size cx x cy at (x, y) from its owner's frame,
// kept on the monitor that shows most of that frame (without an owner, the
// one windows are placed on).
void placeOnScreen(HWND owner, LONG& x, LONG& y, LONG cx, LONG cy) {
  RECTL ownerRect{};
  if (Window* ow = findWindow(topLevelOf(owner))) {
    x += ow->x;
    y += ow->y;
    ownerRect = RECTL{ow->x, ow->y, ow->x + ow->cx, ow->y + ow->cy};
  }
  const RECTL m = windowBackend().monitorOf(ownerRect);
  x = std::max<LONG>(m.xLeft, std::min(x, m.xRight - cx));
  y = std::max<LONG>(m.yBottom, std::min(y, m.yTop - cy));
}

}  // namespace

// A modal window blocks its owner's frame; a message box with the desktop
// as its owner blocks every top-level window of the program.
ModalScope enterModal(Modal& m, HWND owner) {
  Core& c = coreState();
  ModalScope scope{c.active, c.focus, {}};
  std::vector<HWND> blocked;
  if (HWND ownerTop = topLevelOf(owner))
    blocked.push_back(ownerTop);
  else if (m.kind == ModalKind::MessageBox)
    for (HWND h : c.desktop.children)
      if (Window* w = findRealWindow(h); w && isTopLevel(*w)) blocked.push_back(h);
  for (HWND top : blocked) {
    Window* w = findWindow(top);
    if (top == m.window || w == nullptr || (w->style & WS_DISABLED)) continue;
    WinEnableWindow(top, FALSE);
    scope.disabled.push_back(top);
  }
  c.modals.push_back(&m);
  endMenuMode();
  return scope;
}

void showModal(Modal& m, HWND focus) {
  if (m.dismissed || findWindow(m.window) == nullptr) return;
  WinShowWindow(m.window, TRUE);
  raiseWindow(m.window);
  setFocusWindow(focus ? focus : m.window);
}

void leaveModal(Modal& m, const ModalScope& scope) {
  Core& c = coreState();
  c.modals.erase(std::remove(c.modals.begin(), c.modals.end(), &m), c.modals.end());
  if (findWindow(m.window)) WinDestroyWindow(m.window);
  for (HWND top : scope.disabled)
    if (findWindow(top)) WinEnableWindow(top, TRUE);
  if (c.focus == 0 || topLevelOf(c.focus) == 0) {
    if (scope.previousFocus && findWindow(scope.previousFocus))
      setFocusWindow(scope.previousFocus);
    else if (scope.previousActive && findWindow(scope.previousActive))
      activateWindow(scope.previousActive);
  }
}

void runModalLoop(Modal& m) {
  bool quit = false;
  while (!m.dismissed && findWindow(m.window)) {
    QMSG q;
    // No input will ever come again, or the program is ending: the modal
    // window goes unanswered and the quit is left for the loops outside.
    bool got = nextMessage(q);
    if (!got && m.dismissed) break;  // ended while the loop waited
    if (!got || q.msg == WM_QUIT) {
      quit = true;
      dismissModal(m.window, unansweredResult(m));
      break;
    }
    dispatchMessage(q);
  }
  if (!m.dismissed) {
    m.dismissed = true;
    m.result = DID_ERROR;
  }
  if (quit) postMessage(0, WM_QUIT, MPVOID, MPVOID);
}

HWND createModalFrame(HWND placeFrom, HWND owner, PCSZ title, ULONG style, ULONG frameFlags, LONG x, LONG y,
                      LONG cx, LONG cy, USHORT id, PFNWP proc) {
  placeOnScreen(placeFrom, x, y, cx, cy);
  FRAMECDATA fd{sizeof(FRAMECDATA), frameFlags, 0, 0};
  HWND ownerHandle = (owner == HWND_DESKTOP) ? 0 : owner;
  // The backend learns the dialog flag, the procedure and the owner with the
  // window, so that it can make the window modal and transient from the start.
  CreateExtras extras;
  extras.proc = proc;
  extras.isDialog = true;
  return createWindow(HWND_DESKTOP, WC_FRAME, title, style & ~WS_VISIBLE, x, y, cx, cy, ownerHandle, HWND_TOP,
                      id, &fd, nullptr, &extras);
}

ULONG runModalWindow(Modal& m, HWND owner, HWND focus) {
  ModalScope scope = enterModal(m, owner);
  if (!m.shownByBackend) showModal(m, focus);
  runModalLoop(m);
  ULONG result = m.result;
  leaveModal(m, scope);
  return result;
}

}  // namespace platform::core
