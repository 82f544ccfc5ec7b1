// Painting: invalid windows and rectangles, WM_PAINT through the queue or
// from the backend's own drawing, and the drawing calls, which reach the
// backend with their colours resolved.
#include <algorithm>

#include "platform/window/window_core.h"

namespace platform::core {

// Windows of registered classes and dialogs are painted by their procedures;
// the built-in controls and frames are drawn by the backend from their state.
bool paintedByProcedure(const Window& w) {
  return w.kind == WindowKind::Client || w.isDialog;
}

void invalidateTree(Window& w) {
  invalidateWindow(w);
  for (HWND child : w.children)
    if (Window* cw = findRealWindow(child)) invalidateTree(*cw);
}

void validate(Window& w) {
  w.invalid = false;
  w.invalidRect = RECTL{};
}

void validateTree(Window& w) {
  validate(w);
  for (HWND child : w.children)
    if (Window* cw = findRealWindow(child)) validateTree(*cw);
}

}  // namespace platform::core

using namespace platform::core;
using platform::windowBackend;
using platform::WindowChange;

namespace platform::core {

namespace {

RECTL intersect(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
          std::min(a.yTop, b.yTop)};
  if (r.xRight < r.xLeft) r.xRight = r.xLeft;
  if (r.yTop < r.yBottom) r.yTop = r.yBottom;
  return r;
}

RECTL unite(const RECTL& a, const RECTL& b) {
  return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
               std::max(a.yTop, b.yTop)};
}

// The sixteen colour indexes of the default palette.
constexpr RgbColor kPalette[16] = {
    0xFFFFFF,  // CLR_BACKGROUND
    0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00,
    0x000000,  // CLR_NEUTRAL
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC,
};

}  // namespace

RgbColor resolveColor(LONG color) {
  switch (color) {
    case SYSCLR_WINDOW:
      return 0xFFFFFF;
    case kSysColorDialogBackground:
      return 0xD4D0C8;
    case -1:  // CLR_WHITE
      return 0xFFFFFF;
    case -2:  // CLR_BLACK
      return 0x000000;
    default:
      if (color >= 0 && color < 16) return kPalette[color];
      // A system colour the core has no value for: the dialog background,
      // which is what most of the system's surfaces show.
      return 0xD4D0C8;
  }
}

void invalidateWindow(Window& w) {
  if (!paintedByProcedure(w) || !isWindowVisible(w)) return;
  addInvalidRect(w, RECTL{0, 0, w.cx, w.cy});
}

void addInvalidRect(Window& w, const RECTL& r) {
  bool wasInvalid = w.invalid;
  w.invalidRect = wasInvalid ? unite(w.invalidRect, r) : r;
  w.invalid = true;
  // A backend that paints from its own drawing takes the window; otherwise
  // the queue offers it WM_PAINT.
  bool backendPaints = windowBackend().windowInvalidated(w.handle, r);
  auto& list = coreState().invalidWindows;
  if (!backendPaints && std::find(list.begin(), list.end(), w.handle) == list.end()) list.push_back(w.handle);
}

}  // namespace platform::core

void platform::paintWindowNow(HWND hwnd, const RECTL& clip) {
  Window* w = findRealWindow(hwnd);
  if (w == nullptr) return;
  w->invalid = true;
  w->invalidRect = clip;
  WinSendMsg(hwnd, WM_PAINT, MPVOID, MPVOID);
  if (Window* still = findWindow(hwnd)) validate(*still);
}

HPS WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return 0;
  RECTL clip = w->invalid ? w->invalidRect : RECTL{};
  if (prclPaint) *prclPaint = clip;
  validate(*w);
  coreState().painting.push_back(PaintScope{hwnd, clip});
  return hwnd;
}

BOOL WinEndPaint(HPS hps) {
  auto& painting = coreState().painting;
  if (hps == 0 || painting.empty() || painting.back().hwnd != hps) return hps != 0;
  painting.pop_back();
  return TRUE;
}

// Fills reach the backend only while the window is being painted, clipped to
// what is being painted.
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
  if (hps == 0 || prcl == nullptr) return FALSE;
  auto& painting = coreState().painting;
  if (painting.empty() || painting.back().hwnd != hps) return TRUE;
  RECTL r = intersect(*prcl, painting.back().clip);
  if (r.xRight > r.xLeft && r.yTop > r.yBottom) windowBackend().fillRect(hps, r, resolveColor(lColor));
  return TRUE;
}

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (hwnd == HWND_DESKTOP) {
    for (HWND top : w->children)
      if (Window* tw = findWindow(top)) invalidateTree(*tw);
    return TRUE;
  }
  if (!paintedByProcedure(*w) || !isWindowVisible(*w)) {
    if (fIncludeChildren) invalidateTree(*w);
    return TRUE;
  }
  addInvalidRect(*w, prcl ? *prcl : RECTL{0, 0, w->cx, w->cy});
  if (fIncludeChildren)
    for (HWND child : w->children)
      if (Window* cw = findWindow(child)) invalidateTree(*cw);
  return TRUE;
}
