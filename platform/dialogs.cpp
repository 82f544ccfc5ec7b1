// Modal windows: dialogs built from templates, and the nested loop that the
// dialogs, message boxes and file dialogs run on the one queue, so that the
// rest of the program keeps receiving its paint and timer messages.
//
// Placement: a dialog's x and y from its template are taken from the lower
// left corner of its owner's frame (the desktop's when it has no owner), and
// the dialog is then moved as little as needed to lie on the screen.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/modal_log.h"
#include "platform/window_core.h"
#include "platform/window_input.h"

namespace platform::core {

// Multiplying before dividing keeps the fraction until the last step: 10 units at an average width
// of 6 give 60 / 4 = 15 pels, where 6 / 4 first would give 10.
LONG dialogUnitsToPelsX(LONG du) {
  return du * windowBackend().metrics().averageCharWidth / 4;
}
LONG dialogUnitsToPelsY(LONG du) {
  return du * windowBackend().metrics().charHeight / 8;
}

// A null result for a nonzero handle makes WinDlgBox fail with PMERR_RESOURCE_NOT_FOUND.
const ResourceModule* resourceModuleOf(HMODULE hmod) {
  if (hmod == 0) return &programResourceModule();
  return nullptr;
}

Modal* modalOf(HWND window) {
  for (Modal* m : coreState().modals)
    if (m->window == window) return m;
  return nullptr;
}

// The first answer wins, and later calls change nothing. The window is only hidden here, so its
// handle stays valid for the procedure that is still running; leaveModal destroys it once the loop
// has seen the flag.
void dismissModal(HWND window, ULONG result) {
  Modal* m = modalOf(window);
  if (m == nullptr || m->dismissed) return;
  m->dismissed = true;
  m->result = result;
  WinShowWindow(window, FALSE);
}

namespace {

// The loop ran dry with the modal window still open: the user closes it as
// a user would, once; if it will not close, it is ended as cancelled.
void closeAsIdleUser(Modal& m) {
  // Counted before the test, so the first dry run asks politely and the second forces the end. A
  // dialog procedure that ignores Escape therefore cannot keep the loop spinning.
  ++m.closeAttempts;
  if (m.closeAttempts > 1) {
    dismissModal(m.window, m.kind == ModalKind::MessageBox ? m.defaultAnswer : DID_CANCEL);
    return;
  }
  switch (m.kind) {
    case ModalKind::Dialog: {
      // Escape goes to the focused control as a real key would, but only if that control lies in
      // this dialog; otherwise the dialog itself gets it.
      HWND target = coreState().focus;
      if (target == 0 || topLevelOf(target) != m.window) target = m.window;
      postMessage(target, WM_CHAR,
                  MPFROMLONG(KC_VIRTUALKEY | KC_CHAR | KC_SCANCODE | (1u << 16) | (0x01u << 24)),
                  MPFROM2SHORT(0x1B, VK_ESC));
      break;
    }
    case ModalKind::MessageBox:
      dismissModal(m.window, m.defaultAnswer);
      break;
    case ModalKind::FileDialog: {
      FileDialogAnswer answer = takeFileDialogAnswer();
      FILEDLG* fd = m.fileDialog;
      // The strict comparison leaves one byte of the zeroed buffer as the terminator.
      if (fd && answer.ok && answer.fullFile.size() < sizeof fd->szFullFile) {
        std::memset(fd->szFullFile, 0, sizeof fd->szFullFile);
        std::memcpy(fd->szFullFile, answer.fullFile.data(), answer.fullFile.size());
        dismissModal(m.window, DID_OK);
      } else {
        dismissModal(m.window, DID_CANCEL);
      }
      break;
    }
  }
}

// With no usable stop the result is 0, and showModal then gives the focus to the dialog window
// itself.
HWND firstTabStop(const Window& dialog) {
  for (HWND child : dialog.children) {
    Window* w = findWindow(child);
    if (w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return child;
  }
  return 0;
}

void moveFocusByTab(HWND dialog, bool backwards) {
  Window* d = findWindow(dialog);
  if (d == nullptr) return;
  std::vector<HWND> stops;
  for (HWND child : d->children) {
    Window* w = findWindow(child);
    if (w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
      stops.push_back(child);
  }
  // Without this return the remainder below would divide by zero.
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), coreState().focus);
  // When the focus is on no stop, the start is chosen so that the step lands on an end. With three
  // stops, forwards starts at 2 and wraps to 0; backwards starts at 0 and gives (0 + 3 - 1) % 3 =
  // 2. Adding the size first keeps the unsigned index from dropping below zero.
  size_t i = it == stops.end() ? (backwards ? 0 : stops.size() - 1) : static_cast<size_t>(it - stops.begin());
  i = backwards ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
  setFocusWindow(stops[i]);
}

// Enter presses the focused push button, else the dialog's default button.
void pressDefaultButton(HWND dialog) {
  Window* d = findWindow(dialog);
  if (d == nullptr) return;
  Window* f = findWindow(coreState().focus);
  if (f && f->parent == dialog && f->kind == WindowKind::Button && (f->style & 0x000F) == BS_PUSHBUTTON &&
      !(f->style & WS_DISABLED)) {
    WinSendMsg(f->handle, BM_CLICK, MPVOID, MPVOID);
    return;
  }
  // If no visible, enabled default button is found, nothing is pressed, yet WinDefDlgProc still
  // reports the key as handled.
  for (HWND child : d->children) {
    Window* w = findWindow(child);
    if (w && w->kind == WindowKind::Button && (w->style & BS_DEFAULT) && !(w->style & WS_DISABLED) &&
        (w->style & WS_VISIBLE)) {
      WinSendMsg(child, BM_CLICK, MPVOID, MPVOID);
      return;
    }
  }
}

// Posted rather than sent, so the dialog's own procedure gets the command in a later turn of the
// loop and can refuse to close.
void postCancel(HWND dialog, USHORT source) {
  postMessage(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(source, FALSE));
}

// Builds a byte count followed by packed entries of id, length and data. One text of six
// characters takes 4 + 4 + 7 = 15 bytes, so the count says 15 and the block is 19 long: the count
// leaves itself out. Entries are not padded, so one after a text may be unaligned.
std::string presParamBlock(const DialogItemTemplate& item) {
  std::string entries;
  auto put32 = [&entries](ULONG v) { entries.append(reinterpret_cast<const char*>(&v), 4); };
  for (size_t i = 0; i < item.presParamCount; ++i) {
    const PresParamTemplate& pp = item.presParams[i];
    put32(pp.id);
    if (pp.text) {
      ULONG n = static_cast<ULONG>(std::strlen(pp.text) + 1);
      put32(n);
      entries.append(pp.text, n);
    } else {
      put32(4);
      put32(pp.rgb);
    }
  }
  std::string block;
  ULONG total = static_cast<ULONG>(entries.size());
  block.append(reinterpret_cast<const char*>(&total), 4);
  block += entries;
  return block;
}

// What leaveModal puts back. disabledOwner is set only when this scope did the disabling, so an
// inner dialog does not enable an owner that an outer one still blocks.
struct ModalScope {
  HWND previousActive;
  HWND previousFocus;
  HWND disabledOwner = 0;
};

// Active window and focus are saved first, before disabling the owner can move them. The list
// keeps a pointer to m, so m must stay alive until leaveModal has taken it out.
ModalScope enterModal(Modal& m, HWND owner) {
  Core& c = coreState();
  ModalScope scope{c.active, c.focus};
  HWND ownerTop = topLevelOf(owner);
  if (ownerTop && ownerTop != m.window) {
    Window* ow = findWindow(ownerTop);
    if (ow && !(ow->style & WS_DISABLED)) {
      WinEnableWindow(ownerTop, FALSE);
      scope.disabledOwner = ownerTop;
    }
  }
  c.modals.push_back(&m);
  inputMenuEnd();
  return scope;
}

void showModal(Modal& m, HWND focus) {
  // The procedure may have dismissed or destroyed the window during WM_INITDLG; it must not
  // reappear.
  if (m.dismissed || findWindow(m.window) == nullptr) return;
  WinShowWindow(m.window, TRUE);
  raiseWindow(m.window);
  setFocusWindow(focus ? focus : m.window);
}

void leaveModal(Modal& m, const ModalScope& scope) {
  Core& c = coreState();
  c.modals.erase(std::remove(c.modals.begin(), c.modals.end(), &m), c.modals.end());
  if (findWindow(m.window)) WinDestroyWindow(m.window);
  // The owner is enabled before the focus is restored, so that the focus does not return to a
  // disabled window.
  if (scope.disabledOwner && findWindow(scope.disabledOwner)) WinEnableWindow(scope.disabledOwner, TRUE);
  // A focus that already rests in some living window is left alone.
  if (c.focus == 0 || topLevelOf(c.focus) == 0) {
    if (scope.previousFocus && findWindow(scope.previousFocus))
      setFocusWindow(scope.previousFocus);
    else if (scope.previousActive && findWindow(scope.previousActive))
      activateWindow(scope.previousActive);
  }
}

// Positions a modal window of size cx x cy at (x, y) from its owner's frame,
// kept on the screen.
void placeOnScreen(HWND owner, LONG& x, LONG& y, LONG cx, LONG cy) {
  if (Window* ow = findWindow(topLevelOf(owner))) {
    x += ow->x;
    y += ow->y;
  }
  LONG sw = windowBackend().screenWidth(), sh = windowBackend().screenHeight();
  // The outer max wins when the window is larger than the screen: 900 wide on 800 gives min(x,
  // -100), then 0, so the lower left corner stays visible.
  x = std::max<LONG>(0, std::min(x, sw - cx));
  y = std::max<LONG>(0, std::min(y, sh - cy));
}

}  // namespace

// Returns with m.dismissed set on every path. The condition is tested again after each message,
// since any handler may dismiss or destroy the window.
void runModalLoop(Modal& m) {
  bool quit = false;
  while (!m.dismissed && findWindow(m.window)) {
    QMSG q;
    if (!nextMessage(q)) {
      closeAsIdleUser(m);
      continue;
    }
    if (q.msg == WM_QUIT) {
      // The program is ending: the modal window goes as cancelled and the
      // quit message is left for the loop outside.
      quit = true;
      dismissModal(m.window, m.kind == ModalKind::MessageBox ? m.defaultAnswer : DID_CANCEL);
      break;
    }
    dispatchMessage(q);
  }
  // The window was destroyed without an answer.
  if (!m.dismissed) {
    m.dismissed = true;
    m.result = DID_ERROR;
  }
  // Nested loops unwind one by one this way: each takes the quit message, cancels its own window
  // and posts it again.
  if (quit) postMessage(0, WM_QUIT, MPVOID, MPVOID);
}

// The frame is created hidden whatever the style says, and showModal reveals it when it is
// complete. proc is installed after creation, so it does not see the messages sent while the frame
// is being created.
HWND createModalFrame(HWND owner, PCSZ title, ULONG style, ULONG frameFlags, LONG x, LONG y, LONG cx, LONG cy,
                      USHORT id, PFNWP proc) {
  placeOnScreen(owner, x, y, cx, cy);
  FRAMECDATA fd{sizeof(FRAMECDATA), frameFlags, 0, 0};
  HWND ownerHandle = (owner == HWND_DESKTOP) ? 0 : owner;
  HWND frame = createWindow(HWND_DESKTOP, WC_FRAME, title, style & ~WS_VISIBLE, x, y, cx, cy, ownerHandle,
                            HWND_TOP, id, &fd, nullptr);
  Window* w = findWindow(frame);
  if (w == nullptr) return 0;
  w->isDialog = true;
  w->proc = proc;
  return frame;
}

ULONG runModalWindow(Modal& m, HWND owner, HWND focus) {
  ModalScope scope = enterModal(m, owner);
  showModal(m, focus);
  runModalLoop(m);
  ULONG result = m.result;
  leaveModal(m, scope);
  return result;
}

}  // namespace platform::core

using namespace platform::core;

// Blocks until the dialog ends and returns its result, or DID_ERROR when it could not be built.
ULONG WinDlgBox(HWND, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
  const platform::ResourceModule* module = resourceModuleOf(hmod);
  const platform::DialogTemplate* t = module ? platform::findDialogTemplate(*module, idDlg) : nullptr;
  if (t == nullptr || pfnDlgProc == nullptr) {
    setError(t ? PMERR_INVALID_PARAMETER : PMERR_RESOURCE_NOT_FOUND);
    return DID_ERROR;
  }
  if (hwndOwner != 0 && hwndOwner != HWND_DESKTOP && findWindow(hwndOwner) == nullptr) {
    setError(PMERR_INVALID_HWND);
    return DID_ERROR;
  }
  HWND dialog = createModalFrame(hwndOwner, t->title, t->frameStyle, t->frameFlags, dialogUnitsToPelsX(t->x),
                                 dialogUnitsToPelsY(t->y), dialogUnitsToPelsX(t->cx),
                                 dialogUnitsToPelsY(t->cy), t->frameId, pfnDlgProc);
  if (dialog == 0) return DID_ERROR;
  for (size_t i = 0; i < t->itemCount; ++i) {
    const platform::DialogItemTemplate& item = t->items[i];
    std::string pp = presParamBlock(item);
    HWND control =
        createWindow(dialog, item.windowClass, item.text, item.style, dialogUnitsToPelsX(item.x),
                     dialogUnitsToPelsY(item.y), dialogUnitsToPelsX(item.cx), dialogUnitsToPelsY(item.cy),
                     dialog, HWND_BOTTOM, item.id, nullptr, item.presParamCount ? pp.data() : nullptr);
    Window* cw = findWindow(control);
    if (cw == nullptr) {
      // A template naming a control the platform does not have is damaged.
      ERRORID e = coreState().lastError;
      WinDestroyWindow(dialog);
      setError(e ? e : PMERR_INVALID_PARAMETER);
      return DID_ERROR;
    }
    if (cw->bitmapId) cw->bitmapFound = platform::findBinaryResource(*module, RT_BITMAP, cw->bitmapId);
  }

  Modal m;
  m.kind = ModalKind::Dialog;
  m.window = dialog;
  m.resourceId = t->resourceId;
  // Must come before WM_INITDLG: a procedure that calls WinDismissDlg there is found by modalOf
  // only once m is listed. Otherwise the window would merely be hidden and the loop would go on
  // waiting.
  ModalScope scope = enterModal(m, hwndOwner);
  HWND focus = firstTabStop(*findWindow(dialog));
  MRESULT handledFocus = WinSendMsg(dialog, WM_INITDLG, MPFROMHWND(focus), pCreateParams);
  if (!(t->frameStyle & WS_VISIBLE)) {
    // An invisible template is shown only if its procedure shows it.
  } else if (findWindow(dialog) && !m.dismissed) {
    HWND f = coreState().focus;
    // A nonzero answer claims that the procedure set the focus itself; it counts only if the focus
    // really lies in this dialog.
    bool procFocused = LONGFROMMR(handledFocus) != 0 && f != 0 && topLevelOf(f) == dialog;
    showModal(m, procFocused ? f : focus);
  }
  runModalLoop(m);
  ULONG result = m.result;
  leaveModal(m, scope);
  return result;
}

// A window without a modal loop is only hidden, and its result is dropped.
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  Window* w = findWindow(hwndDlg);
  if (w == nullptr || hwndDlg == HWND_DESKTOP || hwndDlg == HWND_OBJECT) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (modalOf(hwndDlg))
    dismissModal(hwndDlg, usResult);
  else
    WinShowWindow(hwndDlg, FALSE);
  return TRUE;
}

// The default dialog procedure: Escape and the system menu's Close are
// Cancel, Enter presses the default button, Tab moves among the tab stops,
// and any command ends the dialog with the command's id.
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      return MRFROMLONG(FALSE);
    case WM_COMMAND:
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return 0;
    case WM_SYSCOMMAND:
      // Other system commands are swallowed here and do not reach WinDefWindowProc.
      if (SHORT1FROMMP(mp1) == SC_CLOSE) postCancel(hwndDlg, CMDSRC_MENU);
      return 0;
    case WM_CLOSE:
      postCancel(hwndDlg, CMDSRC_OTHER);
      return 0;
    case WM_CHAR: {
      USHORT flags = SHORT1FROMMP(mp1);
      // Acting on releases too would run each key twice.
      if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return MRFROMLONG(FALSE);
      switch (SHORT2FROMMP(mp2)) {
        case VK_ESC:
          postCancel(hwndDlg, CMDSRC_ACCELERATOR);
          return MRFROMLONG(TRUE);
        case VK_NEWLINE:
        case VK_ENTER:
          pressDefaultButton(hwndDlg);
          return MRFROMLONG(TRUE);
        case VK_TAB:
          moveFocusByTab(hwndDlg, false);
          return MRFROMLONG(TRUE);
        case VK_BACKTAB:
          moveFocusByTab(hwndDlg, true);
          return MRFROMLONG(TRUE);
        default:
          return MRFROMLONG(FALSE);
      }
    }
    default:
      return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
  }
}
