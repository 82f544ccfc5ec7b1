// WinMessageBox: the core's own small modal window with the text, the icon and
// the buttons its style asks for, run in the core's nested loop.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/window/window_core.h"

namespace platform::core {

ULONG messageBoxCancelAnswer(HWND box) {
  if (WinWindowFromID(box, MBID_CANCEL)) return MBID_CANCEL;
  Window* w = findWindow(box);
  HWND only = 0;
  int buttons = 0;
  for (HWND child : w ? w->children : std::vector<HWND>{}) {
    Window* cw = findWindow(child);
    if (cw && cw->kind == WindowKind::Button) {
      ++buttons;
      only = child;
    }
  }
  return buttons == 1 ? findWindow(only)->id : 0;
}

}  // namespace platform::core

namespace {

using namespace platform::core;

constexpr USHORT kIconId = 101;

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
      if (id == DID_CANCEL) {
        id = messageBoxCancelAnswer(hwnd);
        if (id == 0) return 0;
      }
      dismissModal(hwnd, id);
      return 0;
    }
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

// The system icon the style asks for (SPTR_), or 0.
ULONG iconFor(ULONG style) {
  switch (style & 0x00F0) {
    case MB_QUERY:
      return SPTR_ICONQUESTION;
    case MB_WARNING:
      return SPTR_ICONWARNING;
    case MB_INFORMATION:
      return SPTR_ICONINFORMATION;
    case MB_ERROR:
      return SPTR_ICONERROR;
    default:
      return 0;
  }
}

}  // namespace

// The box: the caption as its title, the text word-wrapped in a static, the
// style's icon as a system-icon static at its left, and the style's buttons
// along the bottom; placed on the screen's middle but owned by its owner, so
// that it stays above the window it blocks.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
  HWND requestedOwner = hwndOwner;
  if (hwndOwner != 0 && hwndOwner != HWND_DESKTOP && findWindow(hwndOwner) == nullptr)
    hwndOwner = HWND_DESKTOP;
  ButtonSet set = buttonsFor(flStyle);
  // Laid out in dialog units, so that the box grows with the system font on
  // a scaled screen, and as high as its text needs when wrapped.
  const LONG buttonWidth = dialogUnitsToPelsX(40), buttonHeight = dialogUnitsToPelsY(12);
  const LONG gap = dialogUnitsToPelsX(4), iconSize = dialogUnitsToPelsY(16);
  platform::WindowMetrics metrics = platform::windowBackend().metrics();
  std::string_view text = pszText ? pszText : "";
  LONG textWidth = platform::windowBackend().textWidth(0, text);
  LONG iconSpace = iconFor(flStyle) ? iconSize + gap : 0;
  LONG lineWidth = std::clamp<LONG>(
      textWidth, dialogUnitsToPelsX(160) - 2 * gap - iconSpace,
      std::max<LONG>(dialogUnitsToPelsX(160), platform::windowBackend().screenWidth() * 3 / 8));
  LONG lines = 1 + static_cast<LONG>(std::count(text.begin(), text.end(), '\n'));
  if (lineWidth > 0 && textWidth > lineWidth) lines += textWidth / lineWidth + 1;
  LONG cx = std::max<LONG>(lineWidth + 2 * gap + iconSpace, set.count * (buttonWidth + gap) + gap);
  LONG cy = std::max<LONG>(dialogUnitsToPelsY(60), lines * metrics.charHeight + buttonHeight + 3 * gap);
  LONG x = (platform::windowBackend().screenWidth() - cx) / 2;
  LONG y = (platform::windowBackend().screenHeight() - cy) / 2;
  HWND boxWindow = createModalFrame(HWND_DESKTOP, hwndOwner, pszCaption ? pszCaption : "",
                                    WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, x, y, cx, cy,
                                    static_cast<USHORT>(idWindow), MessageBoxWindowProc);
  if (boxWindow == 0) return MBID_ERROR;
  LONG textLeft = gap, textBottom = buttonHeight + 2 * gap, textTop = cy - gap;
  if (ULONG icon = iconFor(flStyle)) {
    char name[16];
    std::snprintf(name, sizeof name, "#%lu", static_cast<unsigned long>(icon));
    WinCreateWindow(boxWindow, WC_STATIC, name, WS_VISIBLE | SS_SYSICON, gap, textTop - iconSize, iconSize,
                    iconSize, boxWindow, HWND_BOTTOM, kIconId, nullptr, nullptr);
    textLeft += iconSize + gap;
  }
  WinCreateWindow(boxWindow, WC_STATIC, pszText ? pszText : "",
                  WS_VISIBLE | SS_TEXT | DT_CENTER | DT_WORDBREAK, textLeft, textBottom, cx - gap - textLeft,
                  textTop - textBottom, boxWindow, HWND_BOTTOM, kMessageBoxTextId, nullptr, nullptr);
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
  m.requestedParent = hwndParent;
  m.requestedOwner = requestedOwner;
  m.style = flStyle;
  return runModalWindow(m, hwndOwner, defaultButton);
}
