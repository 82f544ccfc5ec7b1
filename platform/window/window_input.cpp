// User input from the backend.  Every input is posted to the core's queue as
// one of the core's own input messages and only turned into the platform's
// messages when a message loop takes it (translateInput), so no program code
// runs inside a backend's callback, and what the input means (which window
// has the focus, whether a menu is in menu mode, whether a modal window
// blocks the target) is decided when it is delivered, in the order the user
// gave it.  Input for a disabled window, or one inside a disabled window, is
// dropped then, as the user cannot reach it.
#include "platform/window/window_input.h"

#include <string>

#include "platform/api/pm_help.h"
#include "platform/window/help_hook.h"
#include "platform/window/window_core.h"

using namespace platform::core;

namespace platform {

namespace {

void postInput(HWND hwnd, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) {
  postMessage(hwnd, msg, mp1, mp2);
}

bool isRealWindow(HWND hwnd) {
  return findRealWindow(hwnd) != nullptr;
}

// A window the user can reach now: it exists, is shown and no disabled
// window holds it.
bool reachable(HWND hwnd) {
  Window* w = findRealWindow(hwnd);
  return w != nullptr && isWindowVisible(*w) && !isInputBlocked(hwnd);
}

HWND keyTarget() {
  Core& c = coreState();
  if (c.focus && findWindow(c.focus)) return c.focus;
  if (c.active && findWindow(c.active)) return c.active;
  return 0;
}

QMSG message(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG time) {
  QMSG q{};
  q.hwnd = hwnd;
  q.msg = msg;
  q.mp1 = mp1;
  q.mp2 = mp2;
  q.time = time;
  return q;
}

// A key while a menu is in menu mode goes to the menu window, whose
// procedure acts on it.  F1 asks for the highlighted item's help; Escape and
// Enter the menu did not take end menu mode (Enter choosing the item).
void deliverMenuModeKey(const QMSG& q) {
  Core& c = coreState();
  HWND frame = c.menuModeFrame;
  USHORT item = c.menuModeItem;
  Window* fw = findWindow(frame);
  USHORT flags = SHORT1FROMMP(q.mp1);
  USHORT vk = SHORT2FROMMP(q.mp2);
  bool virtualKey = (flags & KC_VIRTUALKEY) != 0 && !(flags & KC_KEYUP);
  if (virtualKey && vk == VK_F1) {
    // The help comes up over the menu: menu mode ends first, so that its
    // pull-downs go and the help takes the keys.
    endMenuMode();
    requestHelp(frame, item);
    return;
  }
  if (fw && fw->menu && LONGFROMMR(WinSendMsg(fw->menu, WM_CHAR, q.mp1, q.mp2)) != 0) return;
  if (!virtualKey) return;
  if (vk == VK_ESC) {
    endMenuMode();
  } else if (vk == VK_NEWLINE || vk == VK_ENTER) {
    endMenuMode();
    chooseMenuItem(frame, item);
  }
}

// A press raises the window's frame, ends menu mode and gives the focus to a
// control that takes it (else activates the frame).
void pressOn(HWND hwnd) {
  endMenuMode();
  raiseWindow(topLevelOf(hwnd));
  Window* w = findWindow(hwnd);
  if (w == nullptr) return;
  if (takesFocus(*w))
    setFocusWindow(hwnd);
  else
    activateWindow(topLevelOf(hwnd));
}

ULONG mouseMessage(int button, bool down, int clicks) {
  static const ULONG messages[3][3] = {{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK},
                                       {WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON2DBLCLK},
                                       {WM_BUTTON3DOWN, WM_BUTTON3UP, WM_BUTTON3DBLCLK}};
  const ULONG* row = messages[button - 1];
  if (!down) return row[1];
  return clicks == 2 ? row[2] : row[0];
}

bool isButtonDown(ULONG msg) {
  return msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN || msg == WM_BUTTON1DBLCLK ||
         msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
}

// A top-level window the window manager activated.  One that a modal window
// blocks hands the activation to the innermost modal window, which comes up
// above it with the keyboard, even when the core held it active all along.
void activateByWindowManager(HWND topLevel) {
  Core& c = coreState();
  if (isInputBlocked(topLevel)) {
    for (auto it = c.modals.rbegin(); it != c.modals.rend(); ++it)
      if (!(*it)->dismissed && isRealWindow((*it)->window)) {
        raiseWindow((*it)->window);
        activateWindow((*it)->window);
        windowBackend().activeChanged((*it)->window);
        return;
      }
    return;
  }
  activateWindow(topLevel);
}

// Another start asked the program to come forward: the first main window
// (a top-level frame that is no dialog, the topmost of them) is shown and
// raised with what it owns; the program is told so that it can put the
// keyboard where it wants it, and the window is activated.  A modal window
// that blocks it takes the activation instead, as a click on the frame
// would give it.  The backend is told in any case, as the desktop's focus
// may lie with another program while the core still holds its window
// active.
void comeForward() {
  Core& c = coreState();
  HWND main = 0;
  for (HWND top : c.desktop.children) {
    const Window* w = findRealWindow(top);
    if (w != nullptr && w->kind == WindowKind::Frame && !w->isDialog && w->client != 0) {
      main = top;
      break;
    }
  }
  if (main == 0) return;
  endMenuMode();
  if (!WinIsWindowVisible(main)) WinShowWindow(main, TRUE);
  raiseWindow(main);
  if (isInputBlocked(main)) {
    for (auto it = c.modals.rbegin(); it != c.modals.rend(); ++it)
      if (!(*it)->dismissed && isRealWindow((*it)->window)) {
        raiseWindow((*it)->window);
        activateWindow((*it)->window);
        windowBackend().presentWindow((*it)->window);
        return;
      }
    return;
  }
  if (const Window* w = findRealWindow(main); w != nullptr && findRealWindow(w->client) != nullptr)
    WinSendMsg(w->client, WM_COMEFORWARD, MPVOID, MPVOID);
  if (!isRealWindow(main)) return;
  activateWindow(main);
  windowBackend().presentWindow(main);
}

// The window manager gave the activation to another program: the frame
// loses it and the focus, and gets the focus back where it was when it is
// activated again.
void deactivateByWindowManager(HWND topLevel) {
  Core& c = coreState();
  if (c.active != topLevel) return;
  endMenuMode();
  HWND focus = c.focus;
  c.active = 0;
  c.focus = 0;
  WinSendMsg(topLevel, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(0));
  if (focus && findWindow(focus)) WinSendMsg(focus, WM_SETFOCUS, MPFROMHWND(0), MPFROMSHORT(FALSE));
  windowBackend().activeChanged(0);
  windowBackend().focusChanged(0);
}

}  // namespace

namespace core {

namespace {

// The saves run when the request's turn in the queue comes, after the
// input that came before it.
void postSaveApplication(MPARAM done, MPARAM data) {
  postMessage(0, WMP_SAVEAPPLICATIONS, done, data);
}

}  // namespace

bool translateInput(QMSG& q) {
  Core& c = coreState();
  const HWND hwnd = q.hwnd;
  switch (q.msg) {
    case WMP_INPUTKEY: {
      if (c.menuModeFrame) {
        deliverMenuModeKey(q);
        return false;
      }
      HWND target = keyTarget();
      if (target == 0 || isInputBlocked(target)) return false;
      USHORT flags = SHORT1FROMMP(q.mp1);
      if ((flags & KC_VIRTUALKEY) && SHORT2FROMMP(q.mp2) == VK_F1) {
        // The help key is the system's accelerator: it never reaches WM_CHAR.
        if (flags & KC_KEYUP) return false;
        q = message(target, WM_HELP, MPVOID, MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE), q.time);
        return true;
      }
      if (enterMenuModeByKey(target, q.mp1, q.mp2)) return false;
      q = message(target, WM_CHAR, q.mp1, q.mp2, q.time);
      return true;
    }
    case WMP_INPUTTEXT: {
      HWND target = c.menuModeFrame ? (findWindow(c.menuModeFrame) ? findWindow(c.menuModeFrame)->menu : 0)
                                    : keyTarget();
      if (target == 0 || isInputBlocked(target)) {
        releaseText(q.mp1);
        return false;
      }
      q = message(target, WMP_INSERTTEXT, q.mp1, MPVOID, q.time);
      return true;
    }
    case WMP_INPUTPASTE:
      if (!reachable(hwnd)) {
        releaseText(q.mp1);
        return false;
      }
      q = message(hwnd, WMP_PASTE, q.mp1, MPVOID, q.time);
      return true;
    case WMP_INPUTMOUSE: {
      ULONG msg = LONGFROMMP(q.mp2);
      if (!reachable(hwnd)) return false;
      if (isButtonDown(msg)) pressOn(hwnd);
      if (!reachable(hwnd)) return false;
      q = message(hwnd, msg, q.mp1, MPVOID, q.time);
      return true;
    }
    case WMP_INPUTCLICK:
      if (!reachable(hwnd)) return false;
      pressOn(hwnd);
      clickControl(hwnd);
      return false;
    case WMP_INPUTSPIN: {
      Window* w = findWindow(hwnd);
      if (!reachable(hwnd) || w->kind != WindowKind::SpinButton) return false;
      bool pressed = LONGFROMMP(q.mp2) != 0;
      if (pressed) pressOn(hwnd);
      if (!reachable(hwnd)) return false;
      q = message(hwnd, WMP_SPINARROW, q.mp1, q.mp2, q.time);
      return true;
    }
    case WMP_INPUTMENUCHOICE:
      endMenuMode();
      if (!isRealWindow(hwnd) || isInputBlocked(hwnd)) return false;
      chooseMenuItem(hwnd, SHORT1FROMMP(q.mp1));
      return false;
    case WMP_INPUTMENUHIGHLIGHT:
      if (!reachable(hwnd)) return false;
      highlightMenuItem(hwnd, SHORT1FROMMP(q.mp1), SHORT1FROMMP(q.mp2));
      return false;
    case WMP_INPUTMENUEND:
      endMenuMode();
      return false;
    case WMP_INPUTCLOSE:
      if (!isRealWindow(hwnd) || isInputBlocked(hwnd)) return false;
      q = message(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE), q.time);
      return true;
    case WMP_INPUTENDREQUEST:
      if (c.endRequested) return false;
      c.endRequested = true;
      q = message(0, WM_QUIT, MPVOID, MPVOID, q.time);
      return true;
    case WMP_INPUTSAVEREQUEST:
      postSaveApplication(q.mp1, q.mp2);
      return false;
    case WMP_INPUTCOMEFORWARD:
      comeForward();
      return false;
    case WMP_INPUTACTIVATE:
      if (!isRealWindow(hwnd) || findWindow(hwnd)->parent != HWND_DESKTOP) return false;
      if (LONGFROMMP(q.mp1))
        activateByWindowManager(hwnd);
      else
        deactivateByWindowManager(hwnd);
      return false;
    case WMP_INPUTMOVED:
      if (!isRealWindow(hwnd) || findWindow(hwnd)->parent != HWND_DESKTOP) return false;
      moveTopLevel(hwnd, static_cast<LONG>(LONGFROMMP(q.mp1)), static_cast<LONG>(LONGFROMMP(q.mp2)));
      return false;
    case WMP_INPUTRESIZED:
      if (!isRealWindow(hwnd) || findWindow(hwnd)->parent != HWND_DESKTOP) return false;
      sizeTopLevel(hwnd, static_cast<LONG>(LONGFROMMP(q.mp1)), static_cast<LONG>(LONGFROMMP(q.mp2)));
      return false;
    case WMP_INPUTFILEDIALOG: {
      const std::string* name = static_cast<const std::string*>(PVOIDFROMMP(q.mp1));
      finishBackendFileDialog(hwnd, LONGFROMMP(q.mp2) != 0, name ? *name : std::string());
      releaseText(q.mp1);
      return false;
    }
    case WMP_INPUTHELPLINK:
      if (!isRealWindow(hwnd)) return false;
      q = message(hwnd, HM_DISPLAY_HELP, q.mp1, MPFROMSHORT(HM_RESOURCEID), q.time);
      return true;
    case WMP_INPUTHELPCLOSED:
      if (!isRealWindow(hwnd)) return false;
      q = message(hwnd, WMP_HELPVIEWERCLOSED, MPVOID, MPVOID, q.time);
      return true;
    default:
      return true;
  }
}

}  // namespace core

void inputKey(USHORT flags, UCHAR repeat, UCHAR scanCode, USHORT character, USHORT virtualKey) {
  ULONG mp1 = flags | (static_cast<ULONG>(repeat) << 16) | (static_cast<ULONG>(scanCode) << 24);
  postInput(0, WMP_INPUTKEY, MPFROMLONG(mp1), MPFROM2SHORT(character, virtualKey));
}

void inputText(std::string_view utf8) {
  if (utf8.empty()) return;
  postText(0, WMP_INPUTTEXT, utf8);
}

void inputMouseButton(HWND hwnd, int button, bool down, LONG x, LONG y, int clicks) {
  if (button < 1 || button > 3) return;
  postInput(hwnd, WMP_INPUTMOUSE, MPFROM2SHORT(static_cast<USHORT>(x), static_cast<USHORT>(y)),
            MPFROMLONG(mouseMessage(button, down, clicks)));
}

void inputMouseMove(HWND hwnd, LONG x, LONG y) {
  postInput(hwnd, WMP_INPUTMOUSE, MPFROM2SHORT(static_cast<USHORT>(x), static_cast<USHORT>(y)),
            MPFROMLONG(WM_MOUSEMOVE));
}

void inputClick(HWND hwnd) {
  postInput(hwnd, WMP_INPUTCLICK);
}

void inputSpinArrow(HWND spinButton, bool up, bool down) {
  postInput(spinButton, WMP_INPUTSPIN, MPFROMLONG(up ? TRUE : FALSE), MPFROMLONG(down ? TRUE : FALSE));
}

void inputPaste(HWND hwnd, std::string_view utf8) {
  postText(hwnd, WMP_INPUTPASTE, utf8);
}

void inputMenuChoice(HWND frame, USHORT id) {
  postInput(frame, WMP_INPUTMENUCHOICE, MPFROMSHORT(id));
}

void inputMenuHighlight(HWND frame, USHORT id, USHORT parentHead) {
  postInput(frame, WMP_INPUTMENUHIGHLIGHT, MPFROMSHORT(id), MPFROMSHORT(parentHead));
}

void inputMenuEnd() {
  postInput(0, WMP_INPUTMENUEND);
}

void inputCloseRequest(HWND topLevel) {
  postInput(topLevel, WMP_INPUTCLOSE);
}

void inputComeForward() {
  postInput(0, WMP_INPUTCOMEFORWARD);
}

void inputActivate(HWND topLevel, bool active) {
  postInput(topLevel, WMP_INPUTACTIVATE, MPFROMLONG(active ? TRUE : FALSE));
}

void inputWindowMoved(HWND topLevel, LONG x, LONG y) {
  postInput(topLevel, WMP_INPUTMOVED, MPFROMLONG(static_cast<ULONG>(x)), MPFROMLONG(static_cast<ULONG>(y)));
}

void inputWindowResized(HWND topLevel, LONG cx, LONG cy) {
  postInput(topLevel, WMP_INPUTRESIZED, MPFROMLONG(static_cast<ULONG>(cx)),
            MPFROMLONG(static_cast<ULONG>(cy)));
}

void inputFileDialogDone(HWND dialog, bool ok, std::string_view fullName) {
  postText(dialog, WMP_INPUTFILEDIALOG, fullName, MPFROMLONG(ok ? TRUE : FALSE));
}

void inputHelpLink(HWND helpInstance, USHORT panelId) {
  postInput(helpInstance, WMP_INPUTHELPLINK, MPFROMSHORT(panelId));
}

void inputHelpClosed(HWND helpInstance) {
  postInput(helpInstance, WMP_INPUTHELPCLOSED);
}

void inputEndRequest() {
  postInput(0, WMP_INPUTENDREQUEST);
}

void inputSaveRequest(void (*done)(void*, bool saved), void* data) {
  postInput(0, WMP_INPUTSAVEREQUEST, reinterpret_cast<MPARAM>(done), data);
}

}  // namespace platform
