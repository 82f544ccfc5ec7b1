// WinMessageBox: the core's own small modal window with the text, the icon and
// the buttons its style asks for, run in the core's nested loop.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/text/text_wrap.h"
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
// centred along the bottom, all inside the frame's interior (below the title
// bar, inside the border).  The box is as wide as its longest line, up to
// half the monitor (then the text wraps; a text too long for that many
// lines may take nine tenths of it), and as high as its wrapped lines; it is
// centred on the monitor windows are placed on, and owned by its owner, so
// that it stays above the window it blocks.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
  HWND requestedOwner = hwndOwner;
  if (hwndOwner != 0 && hwndOwner != HWND_DESKTOP && findWindow(hwndOwner) == nullptr)
    hwndOwner = HWND_DESKTOP;
  ButtonSet set = buttonsFor(flStyle);
  platform::WindowBackend& backend = platform::windowBackend();
  // Laid out in dialog units, so that the box grows with the system font on
  // a scaled screen.
  const LONG buttonWidth = dialogUnitsToPelsX(40), buttonHeight = dialogUnitsToPelsY(12);
  const LONG gap = dialogUnitsToPelsX(4), margin = 2 * gap, iconSize = dialogUnitsToPelsY(16);
  const LONG lineHeight = backend.metrics().charHeight;
  const ULONG frameFlags = FCF_TITLEBAR | FCF_SYSMENU, frameStyle = FS_DLGBORDER;
  const FrameDecorations decorations = frameDecorations(frameFlags, frameStyle);
  const LONG border = decorations.border, titleBar = decorations.titleBar;
  const RECTL monitor = backend.monitorOf(RECTL{});
  const LONG monitorWidth = monitor.xRight - monitor.xLeft, monitorHeight = monitor.yTop - monitor.yBottom;

  std::string_view text = pszText ? pszText : "";
  auto measure = [&](std::string_view piece) { return backend.textWidth(0, piece); };
  const LONG iconSpace = iconFor(flStyle) ? iconSize + gap : 0;
  const LONG buttonsWidth = set.count * (buttonWidth + gap) - gap;
  // Everything but the text's own width and height.
  const LONG extraWidth = 2 * border + 2 * margin + iconSpace;
  const LONG extraHeight = 2 * border + titleBar + 3 * gap + buttonHeight;
  LONG naturalWidth = 0;
  for (std::string_view line : platform::wrapText(text, LONG_MAX / 2, measure))
    naturalWidth = std::max(naturalWidth, measure(line));
  const LONG minWidth = std::max<LONG>(dialogUnitsToPelsX(160) - extraWidth, 1);
  LONG lineWidth =
      std::clamp<LONG>(naturalWidth, minWidth, std::max(minWidth, monitorWidth / 2 - extraWidth));
  std::vector<std::string_view> lines = platform::wrapText(text, lineWidth, measure);
  if (LONG(lines.size()) * lineHeight > monitorHeight * 3 / 4 - extraHeight) {
    lineWidth =
        std::clamp<LONG>(naturalWidth, minWidth, std::max(minWidth, monitorWidth * 9 / 10 - extraWidth));
    lines = platform::wrapText(text, lineWidth, measure);
  }
  const LONG textHeight = std::max<LONG>(LONG(lines.size()) * lineHeight, iconSpace ? iconSize : 0);
  const LONG cx = std::max(lineWidth + extraWidth, buttonsWidth + 2 * margin + 2 * border);
  const LONG cy = std::max(textHeight + extraHeight, dialogUnitsToPelsY(50));
  LONG x = monitor.xLeft + (monitorWidth - cx) / 2;
  LONG y = monitor.yBottom + (monitorHeight - cy) / 2;
  HWND boxWindow =
      createModalFrame(HWND_DESKTOP, hwndOwner, pszCaption ? pszCaption : "", WS_VISIBLE | frameStyle,
                       frameFlags, x, y, cx, cy, static_cast<USHORT>(idWindow), MessageBoxWindowProc);
  if (boxWindow == 0) return MBID_ERROR;
  // The interior's edges, in the frame's coordinates.
  const LONG left = border + margin, right = cx - border - margin, top = cy - border - titleBar - gap;
  const LONG buttonsBottom = border + gap, textBottom = buttonsBottom + buttonHeight + gap;
  LONG textLeft = left;
  if (ULONG icon = iconFor(flStyle)) {
    char name[16];
    std::snprintf(name, sizeof name, "#%lu", static_cast<unsigned long>(icon));
    WinCreateWindow(boxWindow, WC_STATIC, name, WS_VISIBLE | SS_SYSICON, left, top - iconSize, iconSize,
                    iconSize, boxWindow, HWND_BOTTOM, kIconId, nullptr, nullptr);
    textLeft += iconSpace;
  }
  WinCreateWindow(boxWindow, WC_STATIC, pszText ? pszText : "",
                  WS_VISIBLE | SS_TEXT | DT_CENTER | DT_WORDBREAK, textLeft, textBottom, right - textLeft,
                  top - textBottom, boxWindow, HWND_BOTTOM, kMessageBoxTextId, nullptr, nullptr);
  const LONG buttonsLeft = (cx - buttonsWidth) / 2;
  int defaultIndex = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
  if (defaultIndex >= set.count) defaultIndex = 0;
  HWND defaultButton = 0;
  for (int i = 0; i < set.count; ++i) {
    ULONG style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == defaultIndex ? BS_DEFAULT : 0);
    HWND b = WinCreateWindow(boxWindow, WC_BUTTON, set.buttons[i].text, style,
                             buttonsLeft + i * (buttonWidth + gap), buttonsBottom, buttonWidth, buttonHeight,
                             boxWindow, HWND_BOTTOM, set.buttons[i].id, nullptr, nullptr);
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
