// Dialogs built from templates, run in the core's nested loop
// (modal_loop.cpp), and the default dialog procedure.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/window/window_core.h"

namespace platform::core {

namespace {

bool canTakeFocus(const Window& w) {
  return (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED) && takesFocus(w);
}

bool isTabStop(const Window& w) {
  return (w.style & WS_TABSTOP) && (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED);
}

bool isRadioButton(const Window& w) {
  ULONG kind = w.style & 0x000F;
  return w.kind == WindowKind::Button && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

// A radio group takes the focus at its chosen button: Tab into a group lands
// there, not on the first button of it.
HWND checkedRadioOfGroup(const Window& dialog, HWND radio) {
  for (HWND h : groupOf(dialog, radio)) {
    Window* w = findWindow(h);
    if (w && isRadioButton(*w) && w->checked && canTakeFocus(*w)) return h;
  }
  return radio;
}

HWND firstTabStop(const Window& dialog) {
  for (HWND child : dialog.children) {
    Window* w = findWindow(child);
    if (w && isTabStop(*w)) return isRadioButton(*w) ? checkedRadioOfGroup(dialog, child) : child;
  }
  return 0;
}

// Tab and Shift+Tab: the next or previous tab stop in template order, round
// the end.  Radio buttons of one group count as one stop, at the chosen one.
void moveFocusByTab(HWND dialog, bool backwards) {
  Window* d = findWindow(dialog);
  if (d == nullptr) return;
  std::vector<HWND> stops;
  for (HWND child : d->children) {
    Window* w = findWindow(child);
    if (w == nullptr || !isTabStop(*w)) continue;
    if (isRadioButton(*w)) {
      child = checkedRadioOfGroup(*d, child);
      if (std::find(stops.begin(), stops.end(), child) != stops.end()) continue;
    }
    stops.push_back(child);
  }
  if (stops.empty()) return;
  HWND focus = coreState().focus;
  if (Window* f = findWindow(focus); f && f->parent == dialog && isRadioButton(*f))
    focus = checkedRadioOfGroup(*d, focus);
  auto it = std::find(stops.begin(), stops.end(), focus);
  size_t i = it == stops.end() ? (backwards ? 0 : stops.size() - 1) : static_cast<size_t>(it - stops.begin());
  i = backwards ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
  setFocusWindow(stops[i]);
}

// The arrow keys move the focus inside the focused control's group, round
// its ends; a radio button is clicked as the focus reaches it (an auto radio
// button is chosen so, another tells its owner).
bool moveFocusInGroup(HWND dialog, int step) {
  Window* d = findWindow(dialog);
  HWND focus = coreState().focus;
  Window* f = findWindow(focus);
  if (d == nullptr || f == nullptr || f->parent != dialog) return false;
  std::vector<HWND> members;
  for (HWND h : groupOf(*d, focus)) {
    Window* w = findWindow(h);
    if (w && (h == focus || canTakeFocus(*w))) members.push_back(h);
  }
  if (members.size() < 2) return false;
  auto at = static_cast<long>(std::find(members.begin(), members.end(), focus) - members.begin());
  auto n = static_cast<long>(members.size());
  HWND next = members[static_cast<size_t>(((at + step) % n + n) % n)];
  setFocusWindow(next);
  Window* nw = findWindow(next);
  if (nw && coreState().focus == next && isRadioButton(*nw) && !nw->checked)
    WinSendMsg(next, BM_CLICK, MPVOID, MPVOID);
  return true;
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
  for (HWND child : d->children) {
    Window* w = findWindow(child);
    if (w && w->kind == WindowKind::Button && (w->style & BS_DEFAULT) && !(w->style & WS_DISABLED) &&
        (w->style & WS_VISIBLE)) {
      WinSendMsg(child, BM_CLICK, MPVOID, MPVOID);
      return;
    }
  }
}

void postCancel(HWND dialog, USHORT source) {
  postMessage(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(source, FALSE));
}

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

}  // namespace

// The controls of the group that holds child: from the nearest WS_GROUP
// control at or before it up to the next WS_GROUP control, in template order.
std::vector<HWND> groupOf(const Window& dialog, HWND child) {
  const auto& all = dialog.children;
  auto self = std::find(all.begin(), all.end(), child);
  if (self == all.end()) return {};
  auto first = self;
  while (first != all.begin()) {
    Window* w = findWindow(*first);
    if (w && (w->style & WS_GROUP)) break;
    --first;
  }
  std::vector<HWND> group;
  for (auto it = first; it != all.end(); ++it) {
    Window* w = findWindow(*it);
    if (w == nullptr) continue;
    if (it != first && (w->style & WS_GROUP)) break;
    group.push_back(*it);
  }
  return group;
}

}  // namespace platform::core

using namespace platform::core;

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
  // The template's rectangle is the dialog's interior: the title bar and the
  // border are added around it, so that no control lies under a title bar
  // whose height the template could not know (the window manager's, at the
  // screen's scale).
  const FrameDecorations decorations = frameDecorations(t->frameFlags, t->frameStyle);
  const LONG border = decorations.border, titleBar = decorations.titleBar;
  HWND dialog =
      createModalFrame(hwndOwner, hwndOwner, t->title, t->frameStyle, t->frameFlags, dialogUnitsToPelsX(t->x),
                       dialogUnitsToPelsY(t->y), dialogUnitsToPelsX(t->cx) + 2 * border,
                       dialogUnitsToPelsY(t->cy) + 2 * border + titleBar, t->frameId, pfnDlgProc);
  if (dialog == 0) return DID_ERROR;
  for (size_t i = 0; i < t->itemCount; ++i) {
    const platform::DialogItemTemplate& item = t->items[i];
    std::string pp = presParamBlock(item);
    HWND control = createWindow(dialog, item.windowClass, item.text, item.style,
                                dialogUnitsToPelsX(item.x) + border, dialogUnitsToPelsY(item.y) + border,
                                dialogUnitsToPelsX(item.cx), dialogUnitsToPelsY(item.cy), dialog, HWND_BOTTOM,
                                item.id, nullptr, item.presParamCount ? pp.data() : nullptr);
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
  ModalScope scope = enterModal(m, hwndOwner);
  HWND focus = firstTabStop(*findWindow(dialog));
  MRESULT handledFocus = WinSendMsg(dialog, WM_INITDLG, MPFROMHWND(focus), pCreateParams);
  if (!(t->frameStyle & WS_VISIBLE)) {
    // An invisible template is shown only if its procedure shows it.
  } else if (findWindow(dialog) && !m.dismissed) {
    HWND f = coreState().focus;
    bool procFocused = LONGFROMMR(handledFocus) != 0 && f != 0 && topLevelOf(f) == dialog;
    showModal(m, procFocused ? f : focus);
  }
  runModalLoop(m);
  ULONG result = m.result;
  leaveModal(m, scope);
  return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  if (findOrFail(hwndDlg) == nullptr) return FALSE;
  if (modalOf(hwndDlg))
    dismissModal(hwndDlg, usResult);
  else
    WinShowWindow(hwndDlg, FALSE);
  return TRUE;
}

// The default dialog procedure: Escape and the system menu's Close are
// Cancel, Enter presses the focused push button or else the default one, Tab
// and Shift+Tab move among the tab stops, the arrows move inside a group,
// and any command ends the dialog with the command's id.  Keys reach it from
// its controls, which pass on what they do not use.
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      return MRFROMLONG(FALSE);
    case WM_COMMAND:
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return 0;
    case WM_SYSCOMMAND:
      if (SHORT1FROMMP(mp1) == SC_CLOSE) postCancel(hwndDlg, CMDSRC_MENU);
      return 0;
    case WM_CLOSE:
      postCancel(hwndDlg, CMDSRC_OTHER);
      return 0;
    case WM_CHAR: {
      USHORT flags = SHORT1FROMMP(mp1);
      if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return MRFROMLONG(FALSE);
      Window* d = findWindow(hwndDlg);
      if (d == nullptr || !d->isDialog) return MRFROMLONG(FALSE);  // a main window never closes on Escape
      switch (SHORT2FROMMP(mp2)) {
        case VK_ESC:
          postCancel(hwndDlg, CMDSRC_ACCELERATOR);
          return MRFROMLONG(TRUE);
        case VK_UP:
        case VK_LEFT:
          return MRFROMLONG(moveFocusInGroup(hwndDlg, -1));
        case VK_DOWN:
        case VK_RIGHT:
          return MRFROMLONG(moveFocusInGroup(hwndDlg, 1));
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
