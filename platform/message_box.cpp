// WinMessageBox: a small modal window with the text and the buttons its style
// asks for, run in a nested loop.  Every box is recorded first, so that what
// the user was told can be read back.  When no user is left to answer (the
// headless script has run out), the box takes its default button.
#include <cstring>

#include "platform/modal_log.h"
#include "platform/window_core.h"

namespace {

using namespace platform::core;

constexpr USHORT kTextId = 100;

struct ButtonSet {
  int count;
  struct {
    const char* text;
    ULONG id;
  } buttons[3];
};

ButtonSet buttonsFor(ULONG style) {
  switch (style & 0x000F) {
    case MB_OKCANCEL:
      return {2, {{"OK", MBID_OK}, {"Cancel", MBID_CANCEL}}};
    case MB_RETRYCANCEL:
      return {2, {{"Retry", MBID_RETRY}, {"Cancel", MBID_CANCEL}}};
    case MB_ABORTRETRYIGNORE:
      return {3, {{"Abort", MBID_ABORT}, {"Retry", MBID_RETRY}, {"Ignore", MBID_IGNORE}}};
    case MB_YESNO:
      return {2, {{"Yes", MBID_YES}, {"No", MBID_NO}}};
    case MB_YESNOCANCEL:
      return {3, {{"Yes", MBID_YES}, {"No", MBID_NO}, {"Cancel", MBID_CANCEL}}};
    case MB_CANCEL:
      return {1, {{"Cancel", MBID_CANCEL}}};
    case MB_ENTER:
      return {1, {{"Enter", MBID_ENTER}}};
    case MB_ENTERCANCEL:
      return {2, {{"Enter", MBID_ENTER}, {"Cancel", MBID_CANCEL}}};
    default:
      return {1, {{"OK", MBID_OK}}};
  }
}

// Escape and Close answer Cancel when the box has it, else its only button.
MRESULT MessageBoxWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND: {
      USHORT id = SHORT1FROMMP(mp1);
      if (id == DID_CANCEL && WinWindowFromID(hwnd, MBID_CANCEL) == 0) {
        Window* w = findWindow(hwnd);
        HWND only = 0;
        int buttons = 0;
        for (HWND child : w ? w->children : std::vector<HWND>{}) {
          Window* cw = findWindow(child);
          if (cw && cw->kind == WindowKind::Button) {
            ++buttons;
            only = child;
          }
        }
        if (buttons != 1) return 0;
        id = findWindow(only)->id;
      }
      dismissModal(hwnd, id);
      return 0;
    }
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
  platform::ShownMessageBox box;
  box.parent = hwndParent;
  box.owner = hwndOwner;
  box.text = pszText ? pszText : "";
  box.caption = pszCaption ? pszCaption : "";
  box.id = idWindow;
  box.style = flStyle;
  platform::recordMessageBox(box);

  if (hwndOwner != 0 && hwndOwner != HWND_DESKTOP && findWindow(hwndOwner) == nullptr)
    hwndOwner = HWND_DESKTOP;
  ButtonSet set = buttonsFor(flStyle);
  const LONG buttonWidth = 80, buttonHeight = 24, gap = 8;
  LONG cx = std::max<LONG>(320, set.count * (buttonWidth + gap) + gap), cy = 120;
  LONG x = (platform::windowBackend().screenWidth() - cx) / 2;
  LONG y = (platform::windowBackend().screenHeight() - cy) / 2;
  HWND boxWindow = createModalFrame(HWND_DESKTOP, box.caption.c_str(), WS_VISIBLE | FS_DLGBORDER,
                                    FCF_TITLEBAR | FCF_SYSMENU, x, y, cx, cy, static_cast<USHORT>(idWindow),
                                    MessageBoxWindowProc);
  if (boxWindow == 0) return MBID_ERROR;
  // Placed on the screen's middle, but owned by its owner, so that it stays
  // above the window it blocks.
  if (hwndOwner != HWND_DESKTOP) findWindow(boxWindow)->owner = hwndOwner;
  WinCreateWindow(boxWindow, WC_STATIC, box.text.c_str(), WS_VISIBLE | SS_TEXT | DT_CENTER | DT_WORDBREAK,
                  gap, buttonHeight + 2 * gap, cx - 2 * gap, cy - buttonHeight - 3 * gap, boxWindow,
                  HWND_BOTTOM, kTextId, nullptr, nullptr);
  int defaultIndex = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
  if (defaultIndex >= set.count) defaultIndex = 0;
  HWND defaultButton = 0;
  for (int i = 0; i < set.count; ++i) {
    ULONG style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == defaultIndex ? BS_DEFAULT : 0);
    HWND b = WinCreateWindow(boxWindow, WC_BUTTON, set.buttons[i].text, style, gap + i * (buttonWidth + gap),
                             gap, buttonWidth, buttonHeight, boxWindow, HWND_BOTTOM, set.buttons[i].id,
                             nullptr, nullptr);
    if (i == defaultIndex) defaultButton = b;
  }

  Modal m;
  m.kind = ModalKind::MessageBox;
  m.window = boxWindow;
  m.defaultAnswer = set.buttons[defaultIndex].id;
  return runModalWindow(m, hwndOwner, defaultButton);
}
